// UserRecord — the login calendar (streak, daily reset, award flags) and the sender of usage reports.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace engine {
class UserDefault;
}
class GameLevelInfo;
class PowerItemInfo;

class UserRecord : public engine::Ref {
public:
    static UserRecord* instance();
    // Drops the record and restores the real clock (tests).
    static void resetForTesting();

    // Where reports go: "http://host:port" (the report path and query are added) or a full URL that
    // already holds "/logPc.d". Empty turns reports off.
    static void setReportUrl(const std::string& url);
    static const std::string& getReportUrl();
    // The endpoint a report is posted to, or "" when reports are off.
    static std::string getReportEndpoint();
    // The clock the calendar reads; tests inject fixed days. An empty function restores the real one.
    static void setClock(std::function<std::tm()> clock);

    // The current local time.
    std::tm getTm() const;
    // First start: today stored, streak 0, the six award flags cleared.
    void initDateAndAward();
    // A start with saved data or a return to the foreground: report a new day, update streak and day.
    void login();
    // Days from (oldDay, oldYear) to (day, year): day of the year from 0 and years since 1900, on the real
    // calendar, so every year boundary, after a leap year too, counts as the one day it is.
    static int getDifference(int day, int year, int oldDay, int oldYear);
    // Days from 1 January 1970 to that day of the year (from 0) of that year (since 1900).
    static long long daysSinceEpoch(int day, int year);
    // The streak for a login today; on a new day also resets the store's daily counters.
    int calculateContinueDay(int day, int year);
    void sendLoginInfo(int day, int year);

    int getContinueDay() const;
    // The setters are true when the value is on disk; one the disk did not take is kept, written again
    // with the next save, and the player is told as of a failed save.
    bool setContinueDay(int n);
    bool setDayAndYear(int day, int year);
    int getStoredDay() const;
    int getStoredYear() const;
    // Whether the login award of streak day n (0..5) has been taken.
    bool getAwardInfo(int n) const;
    bool setAwardInfo(int n, bool flag);

    // Posts "data=" + host head + line; the reply is only logged and nothing waits for it.
    void sendReport(int kind, const std::string& line);
    // The challenge's bomb award.
    void sendAwardReport(int count);
    // The challenge is entered.
    void sendChallengeReport();
    // Game begins (10), is won (11) or lost (12) on the given level.
    void sendGameEventReport(int act1id, const GameLevelInfo* level);
    // A power item was used on the given level.
    void sendPowerItemReport(const PowerItemInfo* item, const GameLevelInfo* level);
    // "challengeMode" for the daily challenge, else stage_level counted from 1 ("2_3").
    static std::string getReportLevelName(const GameLevelInfo* level);

private:
    UserRecord() = default;
    static bool calendarWritten(engine::UserDefault* store);
};
