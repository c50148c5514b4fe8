// SaveTransfer — export reads the stores as the game keeps them and changes nothing; import checks the whole
// document first, keeps a dated copy of the stores it replaces, then writes the game's keys in one batch.
#include "SaveTransfer.h"

#include "app/HostInterface.h"
#include "data/GameData.h"
#include "data/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/base/OutsideFile.h"
#include "engine/base/TimeStamp.h"
#include "engine/platform/UserDefault.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <utility>

namespace {

constexpr const char* kFormatName = "fizzlark-save";
// The calendar's user defaults, beside the store in the data folder.
constexpr const char* kCalendarFileName = "userdefault.sqlite";
constexpr long kIntMax = std::numeric_limits<int>::max();
constexpr int kStages = 4;
constexpr int kLevelsPerStage = 10;
constexpr int kItemTypes = 9;
// What an import is about to write, in the data folder until both stores hold it.
constexpr const char* kJournalFileName = "import-pending.json";
// A file being made under a temporary name beside its own.
constexpr const char* kPartSuffix = ".part";

// The keys the game keeps its progress under (the stored format: never renamed).
std::string questKey(int stage, int level) {
    return "Quest" + std::to_string(stage + 1) + "-" + std::to_string(level + 1);
}
std::string itemKey(int type) {
    return "PowerItem" + std::to_string(type);
}
std::string levelName(int stage, int level) {
    return std::to_string(stage + 1) + "-" + std::to_string(level + 1);
}
std::string profileName(int stage, int level) {
    return "QuestMode" + levelName(stage, level);
}

engine::RefPtr<GameLevelInfo> questRecord(int stage, int level, int status, int best, int rank, int removed,
                                          int completed) {
    engine::RefPtr<GameLevelInfo> r = GameLevelInfo::create(0, stage, level, profileName(stage, level));
    r->setStatus(status);
    r->setBestScore(best);
    r->setBestRank(rank);
    r->setBestRemoveCount(removed);
    r->setLevelCompleteCount(completed);
    return r;
}

bool sameRecord(const GameLevelInfo& a, const GameLevelInfo& b) {
    return a.getMode() == b.getMode() && a.getMainLevel() == b.getMainLevel() &&
           a.getSubLevel() == b.getSubLevel() && a.getStatus() == b.getStatus() &&
           a.getBestScore() == b.getBestScore() && a.getBestRank() == b.getBestRank() &&
           a.getBestRemoveCount() == b.getBestRemoveCount() && a.getProfile() == b.getProfile() &&
           a.getLevelCompleteCount() == b.getLevelCompleteCount();
}

// Reads fields of a JSON object strictly: each one present, of its kind and in its range, and no others.
class Fields {
public:
    Fields(const nlohmann::json& j, std::string where, std::string& error)
        : _j(j), _where(std::move(where)), _error(error) {}

    // The object holds these names, and perhaps the optional ones, and nothing else.
    bool exactly(std::initializer_list<const char*> names, std::initializer_list<const char*> optional = {}) {
        if (!_j.is_object()) {
            return fail("", "should be an object");
        }
        for (const char* n : names) {
            if (!_j.contains(n)) {
                return fail(n, "is missing");
            }
        }
        for (const auto& [name, value] : _j.items()) {
            auto named = [&name = name](const char* n) { return name == n; };
            if (std::none_of(names.begin(), names.end(), named) &&
                std::none_of(optional.begin(), optional.end(), named)) {
                return fail(name, "is not part of a save");
            }
        }
        return true;
    }
    bool integer(const char* name, long lo, long hi, int& out) {
        const nlohmann::json& v = _j.at(name);
        if (!v.is_number_integer()) {
            return fail(name, "should be a whole number");
        }
        const bool tooBig = v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi);
        if (tooBig || v.get<std::int64_t>() < lo || v.get<std::int64_t>() > hi) {
            return fail(name, v.dump() + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
        }
        out = static_cast<int>(v.get<std::int64_t>());
        return true;
    }
    bool boolean(const char* name, bool& out) {
        const nlohmann::json& v = _j.at(name);
        if (!v.is_boolean()) {
            return fail(name, "should be true or false");
        }
        out = v.get<bool>();
        return true;
    }
    bool fail(const std::string& name, const std::string& why) {
        if (_error.empty()) {
            _error = _where + (name.empty() ? "" : (_where.empty() ? "" : ".") + name) + " " + why;
        }
        return false;
    }

private:
    const nlohmann::json& _j;
    std::string _where;
    std::string& _error;
};

// A consistent copy of an SQLite file made through SQLite itself (a plain file copy could miss what is
// still in its write-ahead log), made under a temporary name and given its own only once whole, so a run
// killed while copying leaves no half copy that looks like a kept one. True when there was nothing to copy.
bool copyDatabase(const std::string& from, const std::string& to, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(from, ec)) {
        return true;
    }
    const std::string part = to + kPartSuffix;
    std::filesystem::remove(part, ec);
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(from.c_str(), &src, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_open_v2(part.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK) {
        sqlite3_busy_timeout(src, 2000);
        if (sqlite3_backup* backup = sqlite3_backup_init(dst, "main", src, "main")) {
            ok = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
            sqlite3_backup_finish(backup);
        }
        if (!ok) {
            error = sqlite3_errmsg(dst);
        }
    } else {
        error = src ? sqlite3_errmsg(src) : "cannot open";
    }
    sqlite3_close_v2(src);
    sqlite3_close_v2(dst);
    if (ok) {
        std::filesystem::rename(part, to, ec);
        if (ec) {
            error = ec.message();
            ok = false;
        }
    }
    if (!ok) {
        std::filesystem::remove(part, ec);
        std::filesystem::remove(part + "-journal", ec);
    }
    return ok;
}

// fsync of a folder, so that a file renamed or removed in it stays so after a crash.
bool syncFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The text in `path`, on the disk before it takes the name: written beside it, synced, renamed, and the
// folder synced.
bool writeDurably(const std::string& path, const std::string& text, std::string& error) {
    const std::string part = path + kPartSuffix;
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    const bool written = done == text.size() && ::fsync(fd) == 0;
    const int why = errno;
    ::close(fd);
    std::error_code ec;
    if (!written) {
        std::filesystem::remove(part, ec);
        error = std::strerror(why);
        return false;
    }
    std::filesystem::rename(part, path, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        error = ec.message();
        return false;
    }
    syncFolder(std::filesystem::path(path).parent_path().string());
    return true;
}

// A save document read and parsed, or refused with why: not a regular file, too large, nested deeper than a
// save is, or JSON the parser can't take (a number no double holds included).
bool readDocument(const std::string& path, nlohmann::json& doc, std::string& error) {
    std::string text;
    return engine::readOutsideFile(path, SaveTransfer::kMaxDocumentBytes, text, error) &&
           SaveTransfer::parseDocument(text, doc, error);
}

} // namespace

bool SaveTransfer::parseDocument(const std::string& text, nlohmann::json& doc, std::string& error) {
    if (text.size() > kMaxDocumentBytes) {
        error =
            "it is " + std::to_string(text.size()) + " bytes, more than " + std::to_string(kMaxDocumentBytes);
        return false;
    }
    if (engine::jsonNestingDepth(text) > kMaxDocumentDepth) {
        error = "it nests deeper than a save does";
        return false;
    }
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        error = "it is not a complete JSON document (byte " + std::to_string(e.byte) + ")";
        return false;
    } catch (const nlohmann::json::exception& e) {
        error = std::string("it is not JSON this game reads (") + e.what() + ")";
        return false;
    }
    return true;
}

bool SaveTransfer::read(HostInterface& host, SaveContent& out, std::string& error) {
    host.takeReadFailure();
    SaveContent c;
    c.versionCode = host.getInt("versionCode", 0);
    if (c.versionCode == 0) {
        error = "this data folder holds no saved progress";
        return false;
    }
    c.playCount = host.getInt("PlayCount", 0);
    c.shootMode = host.getInt("SettingShootMode", 0);
    c.music = host.getBool("SettingMusic", false);
    c.sfx = host.getBool("SettingSfx", false);
    // Stores from before these settings hold none of them: what the game reads them as.
    c.musicVolume = GameData::toVolumeStep(host.getInt("SettingMusicVolume", 100));
    c.sfxVolume = GameData::toVolumeStep(host.getInt("SettingSfxVolume", 100));
    c.reduceMotion = host.getBool("SettingReduceMotion", false);
    c.activeChallenge = host.getBool("activeChallenge", false);
    c.activeChallengeGuide = host.getBool("activeChallengeGuide", false);
    c.challengeCount = host.getInt("challengeCount", 0);
    c.challengeGuideCount = host.getInt("challengeGuideCount", 0);
    c.alreadyGotLoginAward = host.getBool("alreadyGotLoginAward", false);
    for (int stage = 0; stage < kStages; ++stage) {
        for (int level = 0; level < kLevelsPerStage; ++level) {
            auto r = GameLevelInfo::unpackLevelInfoFromString(host.getString(questKey(stage, level), ""));
            if (!r) {
                error = "the record " + questKey(stage, level) +
                        " is missing or damaged (starting the game once mends what it can)";
                return false;
            }
            // A record belongs to the level of its key, as the game reads it.
            c.levels.push_back(questRecord(stage, level, r->getStatus(), r->getBestScore(), r->getBestRank(),
                                           r->getBestRemoveCount(), r->getLevelCompleteCount()));
        }
    }
    for (int type = 1; type <= kItemTypes; ++type) {
        auto stored = PowerItemInfo::unpackLevelInfoFromString(host.getString(itemKey(type), ""));
        engine::RefPtr<PowerItemInfo> item = PowerItemInfo::createFromCatalogue(type);
        if (!stored || !item) {
            error = "the item " + itemKey(type) +
                    " is missing or damaged (starting the game once mends what it can)";
            return false;
        }
        item->setStatus(stored->getStatus());
        item->setCount(stored->getCount());
        c.items.push_back(item);
    }
    UserRecord* calendar = UserRecord::instance();
    c.day = calendar->getStoredDay();
    c.year = calendar->getStoredYear();
    c.continueDays = calendar->getContinueDay();
    for (int n = 0; n < 6; ++n) {
        c.awards[static_cast<std::size_t>(n)] = calendar->getAwardInfo(n);
    }
    if (host.takeReadFailure()) {
        error = "the store could not be read just now (is it busy?); try again";
        return false;
    }
    out = std::move(c);
    return true;
}

bool SaveTransfer::write(HostInterface& host, const SaveContent& c, std::string& error, bool* storeChanged) {
    if (storeChanged) {
        *storeChanged = false;
    }
    host.takeWriteFailure(); // what went wrong before is not this save's
    // One batch: the store takes the whole save or none of it (a failed write, or the game stopped half way).
    host.beginBatch();
    host.setInt("PlayCount", c.playCount);
    host.setBool("SettingMusic", c.music);
    host.setBool("SettingSfx", c.sfx);
    host.setInt("SettingShootMode", c.shootMode);
    host.setInt("SettingMusicVolume", c.musicVolume);
    host.setInt("SettingSfxVolume", c.sfxVolume);
    host.setBool("SettingReduceMotion", c.reduceMotion);
    host.setBool("activeChallenge", c.activeChallenge);
    host.setBool("activeChallengeGuide", c.activeChallengeGuide);
    host.setInt("challengeCount", c.challengeCount);
    host.setInt("challengeGuideCount", c.challengeGuideCount);
    host.setBool("alreadyGotLoginAward", c.alreadyGotLoginAward);
    for (const auto& r : c.levels) {
        host.setString(questKey(r->getMainLevel(), r->getSubLevel()),
                       GameLevelInfo::packLevelInfoToString(r.get()));
    }
    for (const auto& item : c.items) {
        host.setString(itemKey(item->getType()), PowerItemInfo::packLevelInfoToString(item.get()));
    }
    // Last: the version code marks the store as holding saved data, so it lands with everything else.
    host.setInt("versionCode", c.versionCode);
    host.commitBatch();
    if (const StoreWriteError failed = host.takeWriteFailure(); failed != StoreWriteError::None) {
        error = std::string(failed == StoreWriteError::DiskFull      ? "the disk is full"
                            : failed == StoreWriteError::NotWritable ? "the data folder can't be written"
                                                                     : "the store did not take it") +
                ", so the store kept the progress it had";
        return false;
    }
    if (storeChanged) {
        *storeChanged = true;
    }
    // The calendar is one transaction of its own store.
    engine::UserDefault* defaults = engine::UserDefault::getInstance();
    defaults->takeWriteFailure();
    defaults->beginBatch();
    UserRecord* calendar = UserRecord::instance();
    calendar->setDayAndYear(c.day, c.year);
    calendar->setContinueDay(c.continueDays);
    for (int n = 0; n < 6; ++n) {
        calendar->setAwardInfo(n, c.awards[static_cast<std::size_t>(n)]);
    }
    if (!defaults->commitBatch()) {
        error = "the login calendar could not be written";
        return false;
    }
    // What was written is read back: a store that took nothing (a full disk) must not pass for a success.
    SaveContent back;
    if (!read(host, back, error)) {
        error = "the save did not read back after writing: " + error;
        return false;
    }
    if (toJson(back) != toJson(c)) {
        error = "the save read back differs from what was written";
        return false;
    }
    return true;
}

bool SaveTransfer::completePendingImport(HostInterface& host, const std::string& dataDir,
                                         std::string& error) {
    namespace fs = std::filesystem;
    const fs::path dir(dataDir);
    std::error_code ec;
    // Half-made copies and journals of a run killed while making them are nobody's.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        const bool ours = name.starts_with("store-before-import-") ||
                          name.starts_with("userdefault-before-import-") ||
                          name.starts_with(kJournalFileName);
        if (ours && (name.ends_with(kPartSuffix) || name.ends_with(std::string(kPartSuffix) + "-journal"))) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    }
    const fs::path journal = dir / kJournalFileName;
    if (!fs::exists(journal, ec)) {
        return true;
    }
    nlohmann::json doc;
    SaveContent content;
    std::string why;
    // Written whole before it took its name, so it always reads; anything else is set aside, not guessed at.
    if (!readDocument(journal.string(), doc, why) || !fromJson(doc, content, why)) {
        const fs::path aside = dir / ("import-pending-unreadable-" + engine::fileTimeStamp() + ".json");
        fs::rename(journal, aside, ec);
        ELOG_ERROR("an interrupted import left %s, which does not read (%s); it was moved to %s",
                   journal.c_str(), why.c_str(), aside.c_str());
        return true;
    }
    if (!write(host, content, why)) {
        error = "an import stopped half way through and can't be completed now (" + why + "); " +
                journal.string() + " holds it";
        return false;
    }
    fs::remove(journal, ec);
    syncFolder(dataDir);
    ELOG_WARN("an import stopped half way through was completed from %s", journal.c_str());
    return true;
}

nlohmann::ordered_json SaveTransfer::toJson(const SaveContent& c) {
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    for (const auto& r : c.levels) {
        levels.push_back({{"level", levelName(r->getMainLevel(), r->getSubLevel())},
                          {"status", r->getStatus()},
                          {"bestScore", r->getBestScore()},
                          {"bestRank", r->getBestRank()},
                          {"bestRemoveCount", r->getBestRemoveCount()},
                          {"completeCount", r->getLevelCompleteCount()}});
    }
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const auto& item : c.items) {
        items.push_back(
            {{"type", item->getType()}, {"count", item->getCount()}, {"status", item->getStatus()}});
    }
    nlohmann::ordered_json awards = nlohmann::ordered_json::array();
    for (bool a : c.awards) {
        awards.push_back(a);
    }
    return {{"format", kFormatName},
            {"formatVersion", kFormatVersion},
            {"progress",
             {{"versionCode", c.versionCode},
              {"playCount", c.playCount},
              {"challengeCount", c.challengeCount},
              {"challengeGuideCount", c.challengeGuideCount},
              {"activeChallenge", c.activeChallenge},
              {"activeChallengeGuide", c.activeChallengeGuide},
              {"alreadyGotLoginAward", c.alreadyGotLoginAward}}},
            {"settings",
             {{"music", c.music},
              {"sfx", c.sfx},
              {"shootMode", c.shootMode},
              {"musicVolume", c.musicVolume},
              {"sfxVolume", c.sfxVolume},
              {"reduceMotion", c.reduceMotion}}},
            {"levels", levels},
            {"items", items},
            {"calendar",
             {{"day", c.day}, {"year", c.year}, {"continueDays", c.continueDays}, {"awards", awards}}}};
}

bool SaveTransfer::fromJson(const nlohmann::json& doc, SaveContent& out, std::string& error) {
    // Every field is checked for its kind before it is read; a JSON exception here is a check missed, and
    // still only refuses the document.
    try {
        return fromJsonChecked(doc, out, error);
    } catch (const nlohmann::json::exception& e) {
        error = std::string("it is not a save this game reads (") + e.what() + ")";
        return false;
    }
}

bool SaveTransfer::fromJsonChecked(const nlohmann::json& doc, SaveContent& out, std::string& error) {
    error.clear();
    Fields top(doc, "", error);
    if (!doc.is_object() || !doc.contains("format") || doc["format"] != kFormatName) {
        error = "not a Fizzlark save (its \"format\" is not \"" + std::string(kFormatName) + "\")";
        return false;
    }
    if (!doc.contains("formatVersion") || !doc["formatVersion"].is_number_integer()) {
        error = "formatVersion is missing";
        return false;
    }
    if (doc["formatVersion"] != kFormatVersion) {
        error = "it is of save format " + doc["formatVersion"].dump() + "; this game reads format " +
                std::to_string(kFormatVersion) +
                (doc["formatVersion"] > kFormatVersion ? " (a newer game wrote it)" : "");
        return false;
    }
    // "exported" is what the export adds for the player's eyes; it is not progress.
    if (!top.exactly({"format", "formatVersion", "progress", "settings", "levels", "items", "calendar"},
                     {"exported"})) {
        return false;
    }
    SaveContent c;
    Fields progress(doc["progress"], "progress", error);
    if (!progress.exactly({"versionCode", "playCount", "challengeCount", "challengeGuideCount",
                           "activeChallenge", "activeChallengeGuide", "alreadyGotLoginAward"}) ||
        !progress.integer("versionCode", 1, kIntMax, c.versionCode) ||
        !progress.integer("playCount", 1, kIntMax, c.playCount) ||
        !progress.integer("challengeCount", 0, kIntMax, c.challengeCount) ||
        !progress.integer("challengeGuideCount", 0, kIntMax, c.challengeGuideCount) ||
        !progress.boolean("activeChallenge", c.activeChallenge) ||
        !progress.boolean("activeChallengeGuide", c.activeChallengeGuide) ||
        !progress.boolean("alreadyGotLoginAward", c.alreadyGotLoginAward)) {
        return false;
    }
    Fields settings(doc["settings"], "settings", error);
    // The volumes and the still screen came later: a save from before them leaves them as a fresh game has
    // them.
    if (!settings.exactly({"music", "sfx", "shootMode"}, {"musicVolume", "sfxVolume", "reduceMotion"}) ||
        !settings.boolean("music", c.music) || !settings.boolean("sfx", c.sfx) ||
        !settings.integer("shootMode", 0, 1, c.shootMode)) {
        return false;
    }
    for (auto [name, volume] :
         {std::pair{"musicVolume", &c.musicVolume}, std::pair{"sfxVolume", &c.sfxVolume}}) {
        if (doc["settings"].contains(name)) {
            if (!settings.integer(name, 0, 100, *volume)) {
                return false;
            }
            if (*volume % 10 != 0) {
                return settings.fail(name, std::to_string(*volume) + " is not a step of 10");
            }
        }
    }
    if (doc["settings"].contains("reduceMotion") && !settings.boolean("reduceMotion", c.reduceMotion)) {
        return false;
    }
    const nlohmann::json& levels = doc["levels"];
    if (!levels.is_array() || levels.size() != kStages * kLevelsPerStage) {
        error = "levels should list the 40 quest levels, 1-1 to 4-10";
        return false;
    }
    c.levels.resize(kStages * kLevelsPerStage);
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const std::string where = "levels[" + std::to_string(k) + "]";
        Fields f(levels[k], where, error);
        if (!f.exactly({"level", "status", "bestScore", "bestRank", "bestRemoveCount", "completeCount"})) {
            return false;
        }
        int stage = -1, level = -1;
        char tail = 0;
        const std::string name = levels[k]["level"].is_string() ? levels[k]["level"].get<std::string>() : "";
        if (std::sscanf(name.c_str(), "%d-%d%c", &stage, &level, &tail) != 2 || stage < 1 ||
            stage > kStages || level < 1 || level > kLevelsPerStage ||
            name != levelName(stage - 1, level - 1)) {
            return f.fail("level", "should name a quest level from 1-1 to 4-10");
        }
        auto& slot = c.levels[static_cast<std::size_t>((stage - 1) * kLevelsPerStage + level - 1)];
        if (slot) {
            return f.fail("level", name + " is listed twice");
        }
        int status = 0, best = 0, rank = 0, removed = 0, completed = 0;
        if (!f.integer("status", 0, 2, status) || !f.integer("bestScore", 0, kIntMax, best) ||
            !f.integer("bestRank", 0, 3, rank) || !f.integer("bestRemoveCount", 0, kIntMax, removed) ||
            !f.integer("completeCount", 0, kIntMax, completed)) {
            return false;
        }
        slot = questRecord(stage - 1, level - 1, status, best, rank, removed, completed);
        // The record must come back whole from the string the game stores.
        auto back =
            GameLevelInfo::unpackLevelInfoFromString(GameLevelInfo::packLevelInfoToString(slot.get()));
        if (!back || !sameRecord(*back, *slot)) {
            return f.fail("", "does not make a record the game reads back");
        }
    }
    const nlohmann::json& items = doc["items"];
    if (!items.is_array() || items.size() != kItemTypes) {
        error = "items should list the 9 power items, types 1 to 9";
        return false;
    }
    c.items.resize(kItemTypes);
    for (std::size_t k = 0; k < items.size(); ++k) {
        Fields f(items[k], "items[" + std::to_string(k) + "]", error);
        int type = 0, count = 0, status = 0;
        if (!f.exactly({"type", "count", "status"}) || !f.integer("type", 1, kItemTypes, type) ||
            !f.integer("count", 0, kIntMax, count) || !f.integer("status", 0, kIntMax, status)) {
            return false;
        }
        auto& slot = c.items[static_cast<std::size_t>(type - 1)];
        if (slot) {
            return f.fail("type", std::to_string(type) + " is listed twice");
        }
        slot = PowerItemInfo::createFromCatalogue(type);
        slot->setCount(count);
        slot->setStatus(status);
        auto back =
            PowerItemInfo::unpackLevelInfoFromString(PowerItemInfo::packLevelInfoToString(slot.get()));
        if (!back || back->getType() != type || back->getCount() != count || back->getStatus() != status) {
            return f.fail("", "does not make an item the game reads back");
        }
    }
    Fields calendar(doc["calendar"], "calendar", error);
    if (!calendar.exactly({"day", "year", "continueDays", "awards"}) ||
        !calendar.integer("day", 0, 365, c.day) || !calendar.integer("year", 0, 100000, c.year) ||
        !calendar.integer("continueDays", 0, kIntMax, c.continueDays)) {
        return false;
    }
    const nlohmann::json& awards = doc["calendar"]["awards"];
    if (!awards.is_array() || awards.size() != c.awards.size() ||
        !std::all_of(awards.begin(), awards.end(), [](const nlohmann::json& a) { return a.is_boolean(); })) {
        error = "calendar.awards should be 6 times true or false";
        return false;
    }
    for (std::size_t n = 0; n < c.awards.size(); ++n) {
        c.awards[n] = awards[n].get<bool>();
    }
    out = std::move(c);
    return true;
}

int runExportSave(HostInterface& host, const std::string& dataDir, const std::string& file) {
    SaveContent content;
    std::string error;
    if (!SaveTransfer::read(host, content, error)) {
        std::fprintf(stderr, "fizzlark: nothing exported from %s: %s\n", dataDir.c_str(), error.c_str());
        return 2;
    }
    nlohmann::ordered_json doc = SaveTransfer::toJson(content);
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    doc["exported"] = stamp;
    // A save goes only where a file is or can be: never over a folder, a FIFO or a device.
    struct stat target {};
    if (::stat(file.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        std::fprintf(stderr, "fizzlark: cannot write the save to %s: %s\n", file.c_str(),
                     S_ISDIR(target.st_mode) ? "it is a folder" : "it is not a regular file");
        return 2;
    }
    // Written beside its place and moved there whole: an interrupted export never leaves half a save.
    if (!writeDurably(file, doc.dump(2) + "\n", error)) {
        std::fprintf(stderr, "fizzlark: cannot write the save to %s (%s)\n", file.c_str(), error.c_str());
        return 2;
    }
    std::printf("exported the progress in %s to %s\n", dataDir.c_str(), file.c_str());
    return 0;
}

int runImportSave(HostInterface& host, const std::string& dataDir, const std::string& storeFileName,
                  const std::string& file) {
    auto refuse = [&file](const std::string& why) {
        std::fprintf(stderr, "fizzlark: %s was not imported: %s; nothing was changed\n", file.c_str(),
                     why.c_str());
        return 2;
    };
    std::string error;
    nlohmann::json doc;
    if (!readDocument(file, doc, error)) {
        return refuse(error);
    }
    SaveContent content;
    if (!SaveTransfer::fromJson(doc, content, error)) {
        return refuse(error);
    }
    // The stores it replaces are kept first; without that copy nothing is replaced.
    std::string kept;
    if (host.getInt("versionCode", 0) != 0) {
        const std::filesystem::path dir(dataDir);
        // Two imports within one second must not share a copy: the second would overwrite the first.
        std::string stamp = engine::fileTimeStamp();
        std::error_code ec;
        for (int n = 2; std::filesystem::exists(dir / ("store-before-import-" + stamp + ".sqlite"), ec);
             ++n) {
            stamp = engine::fileTimeStamp() + "-" + std::to_string(n);
        }
        const std::string store = (dir / ("store-before-import-" + stamp + ".sqlite")).string();
        const std::string calendar = (dir / ("userdefault-before-import-" + stamp + ".sqlite")).string();
        if (!copyDatabase((dir / storeFileName).string(), store, error) ||
            !copyDatabase((dir / kCalendarFileName).string(), calendar, error)) {
            return refuse("the progress it would replace could not be copied aside (" + error + ")");
        }
        kept = store;
    }
    // Both stores take the save, one after the other: what they are to hold goes to disk first, so that a
    // run stopped between them is completed at the next start rather than left half old, half new.
    const std::string journal = (std::filesystem::path(dataDir) / kJournalFileName).string();
    if (!writeDurably(journal, SaveTransfer::toJson(content).dump(1) + "\n", error)) {
        return refuse("the import could not be prepared in the data folder (" + error + ")");
    }
    bool storeChanged = false;
    if (!SaveTransfer::write(host, content, error, &storeChanged)) {
        std::error_code ec;
        if (!storeChanged) {
            std::filesystem::remove(journal, ec);
            syncFolder(dataDir);
        }
        std::fprintf(stderr, "fizzlark: importing %s failed: %s%s%s\n", file.c_str(), error.c_str(),
                     storeChanged ? "; it is completed at the next start" : "; nothing was changed",
                     kept.empty() ? "" : ("; the progress before it is kept in " + kept).c_str());
        return 2;
    }
    {
        std::error_code ec;
        std::filesystem::remove(journal, ec);
        syncFolder(dataDir);
    }
    std::printf("imported %s into %s%s\n", file.c_str(), dataDir.c_str(),
                kept.empty() ? "" : ("; the progress it replaced is kept in " + kept).c_str());
    return 0;
}
