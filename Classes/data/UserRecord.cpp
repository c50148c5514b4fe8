// UserRecord — login calendar in the engine's user defaults, and usage reports over HTTP.
#include "data/UserRecord.h"

#include <algorithm>

#include "app/HostBridge.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/GameLevelInfo.h"
#include "data/PowerItemInfo.h"
#include "engine/base/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"

namespace {

// Keeps the login day, the streak and the award flags as separate keys in the user defaults, and
// posts usage reports that nothing waits for. A login runs against the stored day: it is compared
// for the report, then for the streak, and overwritten only at the end. Each calendar setter
// flushes through calendarWritten(), which also lets GameData check the write. The report methods
// only build a line of text; sendReport() wraps it, queues it and leaves the reply to logReply(),
// a free function that needs no record.
engine::RefPtr<UserRecord> gInstance;
std::string gReportUrl = "http://127.0.0.1:8088";
std::function<std::tm()> gClock;
// Reports are an extra: a server that is not there is worth one quiet line a run, not three per report.
bool gReportFailureLogged = false;

// The flags are stored under the plain numbers 0 to 5 as keys, so raising this count claims
// further number keys in the user defaults.
constexpr int kAwardFlagCount = 6;
// A reply is only ever logged; beyond this many bytes the dump stops so a chatty server can't flood the log.
constexpr size_t kMaxDumpedReplyBytes = 1024;

// Local time, so a calendar day changes at the player's midnight. tm_yday counts from 0 and
// tm_year from 1900, the form in which the day and year are stored and compared.
std::tm realClock() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void logReply(const engine::HttpResponse& response) {
    if (!response.succeed) {
        if (!gReportFailureLogged) {
            gReportFailureLogged = true;
            ELOG_DEBUG("usage report: statusCode = %d, response failed, error buffer: %s (further failures "
                       "this run are not logged)",
                       static_cast<int>(response.responseCode), response.errorBuffer.c_str());
        }
        return;
    }
    if (!response.tag.empty()) {
        ELOG("%s completed", response.tag.c_str());
    }
    ELOG("statusCode = %d", static_cast<int>(response.responseCode));
    ELOG("http test,dump data:");
    // Takes the smaller of the two sizes, so an empty body logs nothing and a 5000 byte body stops
    // after 1024.
    size_t n = std::min(response.body.size(), kMaxDumpedReplyBytes);
    for (size_t i = 0; i < n; ++i) {
        ELOG_DEBUG("%c", response.body[i]);
    }
}

} // namespace

// Creates the record on first use. The caller gets a plain pointer while gInstance keeps the
// reference, so a pointer held across resetForTesting() may dangle.
UserRecord* UserRecord::instance() {
    if (!gInstance) {
        gInstance = new UserRecord();
    }
    return gInstance.get();
}

// The report URL and the stored calendar values are not touched; a test that changes them has to
// restore them itself.
void UserRecord::resetForTesting() {
    gInstance.reset();
    gClock = nullptr;
    gReportFailureLogged = false;
}

void UserRecord::setReportUrl(const std::string& url) {
    gReportUrl = url;
}

const std::string& UserRecord::getReportUrl() {
    return gReportUrl;
}

std::string UserRecord::getReportEndpoint() {
    if (gReportUrl.empty()) {
        return "";
    }
    // A URL that already names the report path is used unchanged, its own query included.
    if (gReportUrl.find("/logPc.d") != std::string::npos) {
        return gReportUrl;
    }
    std::string base = gReportUrl;
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base + "/logPc.d?a=splitData";
}

void UserRecord::setClock(std::function<std::tm()> clock) {
    gClock = std::move(clock);
}

std::tm UserRecord::getTm() const {
    return gClock ? gClock() : realClock();
}

// ---- Calendar ---------------------------------------------------------------------------------

void UserRecord::initDateAndAward() {
    std::tm now = getTm();
    // Day and year come from the same clock reading, so midnight on New Year's Eve can't pair an
    // old day with a new year.
    setDayAndYear(now.tm_yday, now.tm_year);
    setContinueDay(0);
    for (int n = 0; n < kAwardFlagCount; ++n) {
        setAwardInfo(n, false);
    }
}

void UserRecord::login() {
    std::tm now = getTm();
    int day = now.tm_yday;
    int year = now.tm_year;
    // Must run before setDayAndYear(): it decides by the stored day whether there is a new day to
    // report.
    sendLoginInfo(day, year);
    // Needs the old day and the old streak, both still in the store here. Storing today first
    // would make the difference 0 on every login, and the streak would never grow.
    setContinueDay(calculateContinueDay(day, year));
    setDayAndYear(day, year);
}

int UserRecord::getDifference(int day, int year, int oldDay, int oldYear) {
    // Negative when the clock was set back. The subtraction is done in 64 bits and then limited to
    // the int range, so a damaged stored day or year can't wrap round into a plausible small
    // difference.
    long long d = daysSinceEpoch(day, year) - daysSinceEpoch(oldDay, oldYear);
    return static_cast<int>(std::clamp<long long>(d, -2147483647LL, 2147483647LL));
}

long long UserRecord::daysSinceEpoch(int day, int year) {
    // Days from 1 January 1970 to 1 January of the year (proleptic Gregorian), then the day of the year:
    // a year of 366 days counts as one, so 1 January after 31 December is always a day later.
    const long long y = static_cast<long long>(year) + 1900 - 1;
    // y is the number of full years before the given one; each gives 365 days plus its leap days.
    // For 1 January 2025, y is 2024: 738760 + 506 - 20 + 5 = 739251, less 719162 for 1970, gives
    // 20089. 31 December 2024 (day 365) gives 20088, one less.
    const long long daysBefore = y * 365 + y / 4 - y / 100 + y / 400; // days from 1 Jan 1 AD to 1 Jan of year
    constexpr long long kDaysBefore1970 = 1969LL * 365 + 1969 / 4 - 1969 / 100 + 1969 / 400;
    return daysBefore - kDaysBefore1970 + day;
}

// Returns the streak without storing it; login() does that. The same day keeps the stored streak,
// the day after adds one, and a gap or a clock set back gives 0.
int UserRecord::calculateContinueDay(int day, int year) {
    int storedYear = getStoredYear();
    int storedStreak = getContinueDay();
    int d = getDifference(day, year, getStoredDay(), storedYear);
    int streak = 0;
    if (d == 0 && year == storedYear) {
        streak = storedStreak;
    } else if (d == 1 && year == storedYear) {
        streak = storedStreak + 1;
    }
    // Only a later day resets the daily counters, so a second login today or a clock set back
    // doesn't hand out fresh challenges. With a stored streak of 4, the next day gives 5 and the
    // award is marked as already taken.
    if (d > 0) {
        GameData* data = GameData::instance();
        data->setChallengeCount(0);
        // No login award is offered after the fifth day of a streak.
        data->setAlreadyGotLoginAward(streak >= 5);
    }
    return streak;
}

void UserRecord::sendLoginInfo(int day, int year) {
    int storedYear = getStoredYear();
    // Compares with the stored day, so this has to be called before today is written. A repeated
    // login on the same day sends nothing.
    int d = getDifference(day, year, getStoredDay(), storedYear);
    if (d <= 0 && year == storedYear) {
        return;
    }
    sendReport(1, "first=0;");
}

bool UserRecord::calendarWritten(engine::UserDefault* store) {
    const bool written = store->flush();
    // Asks for the existing GameData, which may be missing; then only the flush result goes back.
    // The check runs after a successful flush as well as after a failed one.
    if (GameData* data = GameData::current()) {
        data->checkCalendarWrites();
    }
    return written;
}

int UserRecord::getContinueDay() const {
    return engine::UserDefault::getInstance()->getIntegerForKey("continueDays", 0);
}

bool UserRecord::setContinueDay(int n) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey("continueDays", n);
    return calendarWritten(store);
}

bool UserRecord::setDayAndYear(int day, int year) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // One day is one change: half of it would date the last login to a day that never was.
    store->beginBatch();
    store->setIntegerForKey("day", day);
    store->setIntegerForKey("year", year);
    // The batch is closed before the flush, so day and year reach the disk together.
    store->commitBatch();
    return calendarWritten(store);
}

int UserRecord::getStoredDay() const {
    return engine::UserDefault::getInstance()->getIntegerForKey("day", 0);
}

int UserRecord::getStoredYear() const {
    return engine::UserDefault::getInstance()->getIntegerForKey("year", 0);
}

bool UserRecord::getAwardInfo(int n) const {
    // The key is just the number as text. A flag that was never written reads as not taken.
    return engine::UserDefault::getInstance()->getBoolForKey(Utils::int2str(n).c_str(), false);
}

bool UserRecord::setAwardInfo(int n, bool flag) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setBoolForKey(Utils::int2str(n).c_str(), flag);
    return calendarWritten(store);
}

// ---- Reports ----------------------------------------------------------------------------------

void UserRecord::sendReport(int kind, const std::string& line) {
    std::string endpoint = getReportEndpoint();
    // Checked before the request is built, so with reports turned off the host head isn't asked
    // for either.
    if (endpoint.empty()) {
        return;
    }
    engine::HttpRequest request;
    request.type = engine::HttpRequest::Type::Post;
    request.url = endpoint;
    request.body = "data=" + HostBridge::makeHead(kind) + line;
    request.headers.push_back("Content-Type: application/x-www-form-urlencoded; charset=utf-8");
    // The reply handler holds nothing of this record: it may arrive after the record is gone.
    request.callback = logReply;
    // False means the queue took nothing. The report is then lost: no copy is kept and no later
    // attempt is made.
    if (!engine::HttpClient::getInstance()->send(std::move(request))) {
        ELOG_WARN("usage report dropped: the HTTP queue is full");
    }
}

void UserRecord::sendAwardReport(int count) {
    sendReport(3, "act1id=3;act2id=0;actname=挑战奖励;pdata=" + Utils::int2str(count) + ";");
}

void UserRecord::sendChallengeReport() {
    sendReport(3, "act1id=2;act2id=0;actname=进入挑战;pdata=;");
}

void UserRecord::sendGameEventReport(int act1id, const GameLevelInfo* level) {
    const char* name = act1id == 10   ? "开始游戏"
                       : act1id == 11 ? "游戏胜利"
                       : act1id == 12 ? "游戏失败"
                                      : nullptr;
    // An event outside 10 to 12 has no name to send, so it is dropped with a warning.
    if (!name) {
        ELOG_WARN("unknown game event %d not reported", act1id);
        return;
    }
    sendReport(3, "act1id=" + Utils::int2str(act1id) + ";act2id=0;actname=" + name +
                      ";pdata=" + getReportLevelName(level) + ";");
}

// Without an item there is nothing to report, but a missing level only leaves pdata empty.
void UserRecord::sendPowerItemReport(const PowerItemInfo* item, const GameLevelInfo* level) {
    if (!item) {
        return;
    }
    sendReport(3, "act1id=1;act2id=" + Utils::int2str(item->getType()) + ";actname=" + item->getName() +
                      ";pdata=" + getReportLevelName(level) + ";");
}

std::string UserRecord::getReportLevelName(const GameLevelInfo* level) {
    if (!level) {
        return "";
    }
    if (level->getMode() == idOf(PlayMode::DailyChallenge)) {
        return "challengeMode";
    }
    // The record counts both from 0: main level 1 with sub level 2 is reported as "2_3".
    return Utils::int2str(level->getMainLevel() + 1) + "_" + Utils::int2str(level->getSubLevel() + 1);
}
