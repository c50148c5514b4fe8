// Starts of the real executable on one data folder: the second finds what the first stored, a second
// copy running at the same time is turned away, and usage reports go out only when configured.
#include "support/HttpTestServer.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

std::string exePath() {
    const char* exe = std::getenv("FIZZLARK_EXE");
    return exe ? exe : "./fizzlark";
}

// One short headless run on dir/data; `options` go before the rest, stderr ends up in dir/stderr.txt.
int runOnce(const std::string& dir, const std::string& options = "--report-url ''") {
    std::ofstream(dir + "/script.txt") << "wait 0.2\n";
    std::string cmd = exePath() + " --headless " + options + " --data-dir " + dir + "/data --script " + dir +
                      "/script.txt >/dev/null 2>" + dir + "/stderr.txt";
    int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int storedInt(const std::string& dbPath, const std::string& key) {
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) {
                value = sqlite3_column_int(st, 0);
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

} // namespace

TEST(DesktopRestart, SecondStartReadsTheFirstOnesData) {
    std::string dir = testsupport::makeTempDir("restart");
    ASSERT_EQ(runOnce(dir), 0);
    std::string store = dir + "/data/store.sqlite";
    int first = storedInt(store, "PlayCount");
    ASSERT_EQ(runOnce(dir), 0);
    int second = storedInt(store, "PlayCount");
    // A fresh start stores the data without counting a play; every start that loads it counts one.
    EXPECT_EQ(second, first + 1);
    EXPECT_GE(second, 1);
}

TEST(DesktopDataFolder, ASecondCopyIsTurnedAwayAndNothingIsLost) {
    const std::string dir = testsupport::makeTempDir("second-copy");
    ASSERT_EQ(runOnce(dir), 0);
    const std::string store = dir + "/data/store.sqlite";
    const int before = storedInt(store, "PlayCount");

    // The first copy plays on (headless with no script: until it is stopped).
    const std::string exe = exePath();
    const std::string dataDir = dir + "/data";
    const char* argv[] = {exe.c_str(),  "--headless",    "--report-url", "",
                          "--data-dir", dataDir.c_str(), nullptr};
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t first = 0;
    ASSERT_EQ(posix_spawn(&first, exe.c_str(), &io, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&io);
    // It writes its process id into the lock file once it holds the folder.
    bool holding = false;
    for (int i = 0; i < 500 && !holding; ++i) {
        holding = readFile(dataDir + "/fizzlark.lock") == std::to_string(first) + "\n";
        if (!holding) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ASSERT_TRUE(holding);
    // Let it finish loading, so that its play is counted.
    for (int i = 0; i < 500 && storedInt(store, "PlayCount") != before + 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    EXPECT_EQ(runOnce(dir), 2);
    EXPECT_NE(readFile(dir + "/stderr.txt").find("泡泡猪乐园 is already running with this data folder"),
              std::string::npos);
    EXPECT_EQ(storedInt(store, "PlayCount"), before + 1) << "the second copy counted no play of its own";

    // Killed outright: the lock goes with the process, and what it stored stays.
    kill(first, SIGKILL);
    int status = 0;
    waitpid(first, &status, 0);
    EXPECT_EQ(runOnce(dir), 0);
    EXPECT_EQ(storedInt(store, "PlayCount"), before + 2);
}

TEST(DesktopDataFolder, UsageReportsGoOutOnlyWhenAUrlIsConfigured) {
    const std::string dir = testsupport::makeTempDir("reports");
    const std::string noConfig = "XDG_CONFIG_HOME=" + dir + "/config ";
    // Nothing configured: no report, so nothing about one in the log either.
    std::ofstream(dir + "/script.txt") << "wait 1\n";
    std::string cmd = noConfig + exePath() + " --headless --log-level debug --data-dir " + dir +
                      "/data --script " + dir + "/script.txt >/dev/null 2>" + dir + "/stderr.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string quiet = readFile(dir + "/stderr.txt");
    EXPECT_EQ(quiet.find("statusCode"), std::string::npos) << quiet;
    EXPECT_EQ(quiet.find("usage report"), std::string::npos) << quiet;

    // A URL in the data folder's config file turns them on.
    fizzlark_test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    std::ofstream(dir + "/data/fizzlark.conf")
        << "# where usage reports go\nreport-url = " << server.url("") << "\n";
    std::filesystem::remove(dir + "/data/store.sqlite"); // a first start again: it always reports
    // Reports go out on their own thread and a game that quits drops what is still queued, so this run
    // stays up (a long wait of game time) until the report has arrived, however busy the machine.
    std::ofstream(dir + "/long.txt") << "wait 3600\n";
    cmd = noConfig + exePath() + " --headless --data-dir " + dir + "/data --script " + dir +
          "/long.txt >/dev/null 2>&1 & echo $! >" + dir + "/pid.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const bool arrived = server.waitForRequests(1, std::chrono::milliseconds(30000));
    const pid_t game = static_cast<pid_t>(std::atoi(readFile(dir + "/pid.txt").c_str()));
    if (game > 0) {
        kill(game, SIGKILL);
    }
    ASSERT_TRUE(arrived);
    EXPECT_NE(server.requests()[0].body.find("first=1;"), std::string::npos);
}
