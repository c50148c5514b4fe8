// Two starts of the real executable on one data folder: the second finds what the first stored.
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

namespace {

int runOnce(const std::string& dir) {
    std::ofstream(dir + "/script.txt") << "wait 0.2\n";
    const char* exe = std::getenv("FIZZLARK_EXE");
    std::string cmd = std::string(exe ? exe : "./fizzlark") + " --headless --report-url '' --data-dir " +
                      dir + "/data --script " + dir + "/script.txt >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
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
