// The login calendar with an injected clock, and usage reports arriving at a real loopback server.
#include "data/UserRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "data/DataTestFixture.h"
#include "data/PowerItemInfo.h"
#include "support/HttpTestServer.h"

using namespace std::chrono_literals;

// Checks the login calendar and the usage reports together: the fixture starts a loopback HTTP
// server, points UserRecord at it, and the tests compare stored days, streaks and flags with the
// POST bodies that arrive. A test first calls GameData::instance(), which performs the first start
// and sends its report, then moves the clock with setDay() and logs in or restarts. Two waiting
// helpers cover the asynchronous parts: reportsSoFar() waits until the server has received what
// was sent, and drainUntilLogged() runs the queue on which replies are logged.
class UserRecordTest : public DataTestFixture {
protected:
    void SetUp() override {
        DataTestFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // server.
        ASSERT_TRUE(server.start());
        // Must be set before the test's first GameData::instance(), because that call already
        // sends a report.
        UserRecord::setReportUrl(server.url(""));
    }

    // Every report sent so far has arrived once this sentinel has: one worker sends them in order.
    std::vector<std::string> reportsSoFar() {
        // The server keeps old requests, so a repeated sentinel would match at once. The closing
        // semicolon keeps sentinel1 from matching inside sentinel10.
        std::string sentinel = "sentinel" + std::to_string(++_sentinels) + ";";
        UserRecord::instance()->sendReport(3, sentinel);
        bool arrived = false;
        // Waits for the n-th request, then looks at that one alone. With two reports ahead of the
        // sentinel, n runs 1, 2, 3. Testing arrived first avoids another five-second wait after
        // the match.
        for (size_t n = 1; !arrived && server.waitForRequests(n, 5000ms); ++n) {
            arrived = server.requests()[n - 1].body.find(sentinel) != std::string::npos;
        }
        EXPECT_TRUE(arrived) << sentinel;
        std::vector<std::string> bodies;
        for (const auto& r : server.requests()) {
            // Filters on the common prefix, since sentinels of earlier calls are still in the
            // list. The result therefore covers the whole test so far, not just what came since
            // the last call.
            if (r.body.find("sentinel") == std::string::npos) {
                bodies.push_back(r.body);
            }
        }
        return bodies;
    }

    // Runs the engine thread's queue until a log line holds the fragment.
    bool drainUntilLogged(const std::string& fragment) {
        // 500 rounds with a 10 ms sleep give a reply about five seconds to reach the queue.
        for (int i = 0; i < 500; ++i) {
            engine::MainThreadQueue::getInstance()->drain();
            if (logged(fragment)) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // GoogleTest builds a new fixture for each test, so the request list starts empty.
    fizzlark_test::HttpTestServer server;

private:
    int _sentinels = 0;
};

TEST_F(UserRecordTest, FirstStartInitialisesTheCalendarAndReports) {
    GameData::instance();
    UserRecord* record = UserRecord::instance();
    // Days count from 0 and years from 1900, so this is 11 April 2014.
    EXPECT_EQ(record->getStoredDay(), 100);
    EXPECT_EQ(record->getStoredYear(), 114);
    EXPECT_EQ(record->getContinueDay(), 0);
    for (int n = 0; n < 6; ++n) {
        EXPECT_FALSE(record->getAwardInfo(n));
    }
    auto bodies = reportsSoFar();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], "data=head1;first=1;");
    auto requests = server.requests();
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/logPc.d?a=splitData");
}

TEST_F(UserRecordTest, LoginCalendar) {
    // Each row gives the stored date and streak, the clock's date at login, and the outcome. A
    // streak of 3 becomes 4 on the next day, stays 3 on the same day, and drops to 0 after a gap,
    // over a new year or with the clock set back.
    struct Case {
        const char* what;
        int oldDay, oldYear, oldStreak;
        int day, year;
        int streak;
        bool reset;
        // The flag is true before each login. A new day clears it, except that reaching a streak
        // of 5 leaves it true.
        bool awardAfter;
        bool reported;
    } cases[] = {
        {"next day", 100, 114, 3, 101, 114, 4, true, false, true},
        {"same day", 100, 114, 3, 100, 114, 3, false, true, false},
        {"two days later", 100, 114, 3, 102, 114, 0, true, false, true},
        {"new year", 364, 114, 3, 0, 115, 0, true, false, true},
        {"new year after a leap year", 365, 124, 3, 0, 125, 0, true, false, true},
        {"fifth day of a streak", 100, 114, 4, 101, 114, 5, true, true, true},
        {"clock set back", 100, 114, 3, 99, 114, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameData* data = GameData::instance();
        UserRecord* record = UserRecord::instance();
        record->setDayAndYear(c.oldDay, c.oldYear);
        record->setContinueDay(c.oldStreak);
        // Neither value is what a reset would leave, so a reset shows. Setting everything again
        // keeps the rows independent of each other.
        data->setChallengeCount(2);
        data->setAlreadyGotLoginAward(true);
        // Taken after GameData::instance(), so the first row's count already includes the
        // first-start report.
        size_t before = reportsSoFar().size();

        setDay(c.day, c.year);
        record->login();
        EXPECT_EQ(record->getContinueDay(), c.streak);
        EXPECT_EQ(record->getStoredDay(), c.day);
        EXPECT_EQ(record->getStoredYear(), c.year);
        EXPECT_EQ(data->getChallengeCount(), c.reset ? 0 : 2);
        EXPECT_EQ(data->getAlreadyGotLoginAward(), c.awardAfter);
        // Checks the value in the host's store as well as the one in memory.
        EXPECT_EQ(host.value<int>("challengeCount"), c.reset ? 0 : 2);
        auto bodies = reportsSoFar();
        ASSERT_EQ(bodies.size(), before + (c.reported ? 1 : 0));
        if (c.reported) {
            EXPECT_EQ(bodies.back(), "data=head1;first=0;");
        }
    }
}

TEST_F(UserRecordTest, ASecondStartLogsInOnce) {
    GameData::instance();
    setDay(101, 114);
    restart();
    EXPECT_EQ(UserRecord::instance()->getContinueDay(), 1);
    restart();
    EXPECT_EQ(UserRecord::instance()->getContinueDay(), 1);
    auto bodies = reportsSoFar();
    // The exact list also proves that the second restart, on the same day 101, sent nothing.
    EXPECT_EQ(bodies, (std::vector<std::string>{"data=head1;first=1;", "data=head1;first=0;"}));
}

TEST_F(UserRecordTest, AwardFlagsAndDifference) {
    GameData::instance();
    UserRecord* record = UserRecord::instance();
    record->setAwardInfo(2, true);
    EXPECT_TRUE(record->getAwardInfo(2));
    EXPECT_FALSE(record->getAwardInfo(3));
}

TEST(UserRecordCalendar, DayDifferencesFollowTheRealCalendar) {
    // Days of the year from 0, years since 1900.
    struct Case {
        const char* what;
        int day, year, oldDay, oldYear;
        // First date minus second, in days: day 10 against day 12 gives -2, and four years with
        // one leap day give 3 * 365 + 366 = 1461.
        int difference;
    } cases[] = {
        {"same day", 100, 114, 100, 114, 0},
        {"within a year", 10, 114, 12, 114, -2},
        {"31 Dec 2014 to 1 Jan 2015", 0, 115, 364, 114, 1},
        {"31 Dec 2024 (leap) to 1 Jan 2025", 0, 125, 365, 124, 1},
        {"31 Dec 1999 to 1 Jan 2000", 0, 100, 364, 99, 1},
        {"31 Dec 2000 (leap, a 400th year) to 1 Jan 2001", 0, 101, 365, 100, 1},
        {"31 Dec 2100 (no leap, a 100th year) to 1 Jan 2101", 0, 201, 364, 200, 1},
        {"31 Dec 1899 to 1 Jan 1900", 0, 0, 364, -1, 1},
        {"1 Jan 2024 to 1 Jan 2025", 0, 125, 0, 124, 366},
        {"1 Jan 2023 to 1 Jan 2024", 0, 124, 0, 123, 365},
        {"four years with one leap day", 0, 128, 0, 124, 1461},
        {"clock set back over new year", 365, 124, 0, 125, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserRecord::getDifference(c.day, c.year, c.oldDay, c.oldYear), c.difference) << c.what;
    }
}

TEST_F(UserRecordTest, ActivityReportBodies) {
    GameData* data = GameData::instance();
    UserRecord* record = UserRecord::instance();
    auto level = GameLevelInfo::create(0, 1, 2, "QuestMode2-3");
    auto bomb = PowerItemInfo::createFromCatalogue(3);
    record->sendGameEventReport(10, level);
    record->sendGameEventReport(11, level);
    record->sendGameEventReport(12, level);
    // For a challenge level the body carries challengeMode instead of a stage and level pair such
    // as 2_3.
    record->sendPowerItemReport(bomb, data->getChallengeLevelInfo(0, 0));
    record->sendChallengeReport();
    record->sendAwardReport(2);
    auto bodies = reportsSoFar();
    std::vector<std::string> expected = {
        "data=head1;first=1;",
        "data=head3;act1id=10;act2id=0;actname=开始游戏;pdata=2_3;",
        "data=head3;act1id=11;act2id=0;actname=游戏胜利;pdata=2_3;",
        "data=head3;act1id=12;act2id=0;actname=游戏失败;pdata=2_3;",
        "data=head3;act1id=1;act2id=3;actname=炸弹泡泡;pdata=challengeMode;",
        "data=head3;act1id=2;act2id=0;actname=进入挑战;pdata=;",
        "data=head3;act1id=3;act2id=0;actname=挑战奖励;pdata=2;",
    };
    // Compares order and number too; the first entry comes from GameData::instance().
    EXPECT_EQ(bodies, expected);
    // The reply is only logged, on the engine thread.
    EXPECT_TRUE(drainUntilLogged("statusCode = 200"));
    EXPECT_TRUE(drainUntilLogged("http test,dump data:"));
}

TEST_F(UserRecordTest, GamePlaysOnWhenTheServerIsDownWithOneQuietLine) {
    const engine::LogLevel level = engine::log::getLevel();
    // The failure line is logged at Debug, so a higher threshold could hide it from the sink.
    engine::log::setLevel(engine::LogLevel::Debug);
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    const int sink = engine::log::addSink(
        [&lines](engine::LogLevel l, const std::string& line) { lines.emplace_back(l, line); });
    UserRecord::setReportUrl("http://127.0.0.1:" +
                             std::to_string(fizzlark_test::HttpTestServer::unusedPort()));
    GameData* data = GameData::instance(); // the first-start report
    UserRecord::instance()->sendChallengeReport();
    UserRecord::instance()->sendAwardReport(1);
    // Replies come back in order: once this one is in, the three failures before it are too.
    UserRecord::setReportUrl(server.url(""));
    UserRecord::instance()->sendChallengeReport();
    EXPECT_TRUE(drainUntilLogged("statusCode = 200"));
    // The sink holds a reference to the local vector, so it must go before the test returns.
    engine::log::removeSink(sink);
    engine::log::setLevel(level);

    int failures = 0;
    for (const auto& [l, line] : lines) {
        if (line.find("response failed") != std::string::npos) {
            ++failures;
            EXPECT_EQ(l, engine::LogLevel::Debug) << line;
            EXPECT_NE(line.find("error buffer: "), std::string::npos) << line;
        }
    }
    // Three reports fail, but only the one line may appear.
    EXPECT_EQ(failures, 1);
    // The store kept working all the same.
    data->setSettingSfx(false);
    EXPECT_FALSE(host.value<bool>("SettingSfx"));
}

TEST_F(UserRecordTest, EmptyUrlTurnsReportsOff) {
    UserRecord::setReportUrl("");
    EXPECT_EQ(UserRecord::getReportEndpoint(), "");
    GameData::instance();
    UserRecord::instance()->sendChallengeReport();
    UserRecord::setReportUrl(server.url(""));
    // The address is valid again here, so an empty list shows that both earlier reports were
    // dropped, not held back for later.
    EXPECT_TRUE(reportsSoFar().empty());
    UserRecord::setReportUrl(server.url("/logPc.d?a=splitData"));
    // An address that already has its path and query is kept as it is; a bare one gets them
    // appended, without doubling a final slash.
    EXPECT_EQ(UserRecord::getReportEndpoint(), server.url("/logPc.d?a=splitData"));
    UserRecord::setReportUrl("http://example.test:9/");
    EXPECT_EQ(UserRecord::getReportEndpoint(), "http://example.test:9/logPc.d?a=splitData");
}
