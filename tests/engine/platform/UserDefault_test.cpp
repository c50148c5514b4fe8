// UserDefault tests: values survive a restart, odd keys stay data, and a damaged file is set aside.
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

#include "data/FaultyVfs.h"
#include "support/TestWorld.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using engine::UserDefault;

namespace {

// Fixture that gives each test its own directory and points the process-wide store at a database
// file inside it. A log sink gathers warnings, so a test can require either a clean run or a
// particular complaint. The store opens on the first getInstance() after a reset, so a test can
// prepare or damage the file beforehand.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps runs of the same test in parallel (ctest -j, two shells) apart.
        dir = fs::path(FIZZLARK_BINARY_DIR) / "test-tmp" / "userdefault" /
              (std::string(info->name()) + "-" + std::to_string(testsupport::processId()));
        // A directory left by an earlier run with the same process id would bring old values and
        // old broken copies into the counts.
        fs::remove_all(dir);
        fs::create_directories(dir);
        dbPath = (dir / "userdefault.sqlite").string();
        // Drops any store an earlier test left open, so that the next getInstance() opens the new
        // path.
        UserDefault::resetForTesting();
        UserDefault::setDatabasePath(dbPath);
        sink = engine::log::addSink([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warn) {
                logged.push_back(line);
            }
        });
    }
    void TearDown() override {
        // The store is closed before its directory is deleted, and the sink is removed while the
        // fixture it captured is still alive.
        UserDefault::resetForTesting();
        engine::log::removeSink(sink);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Closes the store and opens it again, as a restart of the game would.
    UserDefault* restart() {
        // Values held only in memory are gone after this, so what a test reads next came from the
        // file. Tests go on with the returned pointer, not the one they held before.
        UserDefault::resetForTesting();
        return UserDefault::getInstance();
    }

    // Lists the damaged databases that were set aside. A write-ahead log moved along with its
    // database is left out: a name ending in "broken-1" counts, one ending in "broken-1-wal" does
    // not, so one damaged store gives one entry.
    std::vector<fs::path> brokenCopies() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            if (name.rfind("userdefault.sqlite.broken-", 0) == 0 && name.find("-wal") == std::string::npos) {
                out.push_back(e.path());
            }
        }
        return out;
    }

    // Reads raw bytes, so copies can be compared exactly; a file that cannot be opened reads as an
    // empty string.
    static std::string readAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
    std::string dbPath;
    int sink = 0;
    std::vector<std::string> logged;
};

TEST_F(UserDefaultTest, ValuesSurviveARestartAndMissingKeysGiveTheDefault) {
    auto* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("lastDay", -7), -7);
    EXPECT_TRUE(ud->getBoolForKey("award1", true));
    ud->setIntegerForKey("lastDay", 20261222);
    ud->setIntegerForKey("streak", 3);
    ud->setIntegerForKey("streak", 4); // the later write wins
    // The smallest int, spelled as a subtraction because 2147483648 does not fit in an int
    // literal.
    ud->setIntegerForKey("negative", -2147483647 - 1);
    ud->setBoolForKey("award1", true);
    ud->setBoolForKey("award2", false);
    ud->flush();

    ud = restart();
    EXPECT_EQ(ud->getIntegerForKey("lastDay"), 20261222);
    EXPECT_EQ(ud->getIntegerForKey("streak"), 4);
    EXPECT_EQ(ud->getIntegerForKey("negative"), -2147483647 - 1);
    // The defaults here are the opposite of the stored values, so falling back to a default would
    // fail the check.
    EXPECT_TRUE(ud->getBoolForKey("award1", false));
    EXPECT_FALSE(ud->getBoolForKey("award2", true));
    EXPECT_EQ(ud->getIntegerForKey("never-set", 11), 11);
    EXPECT_TRUE(brokenCopies().empty());
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(UserDefaultTest, KeysWithQuotesAndSqlAreStoredAsPlainKeys) {
    const std::vector<std::string> keys = {
        "it's", "\"double\"", "'; DROP TABLE data; --", "a\" OR \"1\"=\"1", "", "登录天数", "back\\slash",
    };
    auto* ud = UserDefault::getInstance();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Each key gets a number of its own (the third holds 102), so two keys that ran together
        // would show up as a wrong value.
        ud->setIntegerForKey(keys[i].c_str(), static_cast<int>(100 + i));
    }
    ud->setIntegerForKey("plain", 5);

    ud = restart();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(ud->getIntegerForKey(keys[i].c_str(), -1), static_cast<int>(100 + i)) << "key " << keys[i];
    }
    // An ordinary key still reads back, so the SQL text in the other keys did not drop the table.
    EXPECT_EQ(ud->getIntegerForKey("plain"), 5);
}

TEST_F(UserDefaultTest, ADamagedFileIsMovedAsideAndANewStoreStarts) {
    struct Damage {
        const char* what;
        // A plain function pointer: the lambdas capture nothing and get the path as an argument.
        void (*apply)(const std::string& path);
    };
    const Damage cases[] = {
        {"not a database at all",
         [](const std::string& p) {
             std::ofstream(p, std::ios::binary) << "this is not a database, just text\n";
         }},
        {"a database cut short",
         [](const std::string& p) {
             // Enough rows to span many pages, then keep only the first page and a half.
             UserDefault::setDatabasePath(p);
             auto* ud = UserDefault::getInstance();
             for (int i = 0; i < 600; ++i) {
                 ud->setIntegerForKey(("key-number-" + std::to_string(i)).c_str(), i);
             }
             // Closes the store before its file is measured and cut. The file must exceed 12,288
             // bytes, so cutting it to 6,144 surely loses pages.
             UserDefault::resetForTesting();
             ASSERT_GT(fs::file_size(p), 3 * 4096u);
             fs::resize_file(p, 4096 + 2048);
         }},
        {"a header that lies",
         [](const std::string& p) {
             std::string bytes = "SQLite format 3";
             // The literal's own terminator is not copied into the string, so the zero byte that
             // completes SQLite's 16-byte signature is added by hand. The signature is right and
             // the fields after it are nonsense.
             bytes.push_back('\0');
             bytes += std::string(200, '\x7f');
             std::ofstream(p, std::ios::binary) << bytes;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's store is still open on this directory, so it is closed before the
        // files go.
        UserDefault::resetForTesting();
        fs::remove_all(dir);
        fs::create_directories(dir);
        logged.clear();
        c.apply(dbPath);
        const std::string original = readAll(dbPath);

        UserDefault::setDatabasePath(dbPath);
        auto* ud = restart();
        // The cut-short case did write 5 under this key, so getting -1 shows that the new store
        // starts empty.
        EXPECT_EQ(ud->getIntegerForKey("key-number-5", -1), -1);
        auto copies = brokenCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(readAll(copies[0]), original) << "the damaged file is kept as it was";
        ASSERT_FALSE(logged.empty());
        EXPECT_NE(logged.back().find(dbPath), std::string::npos) << logged.back();
        EXPECT_NE(logged.back().find(copies[0].string()), std::string::npos) << logged.back();

        // The new store works and is durable.
        ud->setIntegerForKey("fresh", 42);
        ud = restart();
        EXPECT_EQ(ud->getIntegerForKey("fresh"), 42);
        // Still one copy: the second opening accepted the new store instead of setting it aside
        // too.
        EXPECT_EQ(brokenCopies().size(), 1u);
    }
}

TEST_F(UserDefaultTest, AnEmptyFileIsANewStoreNotADamagedOne) {
    // Creates a file of zero bytes, which SQLite itself takes for a new database.
    std::ofstream(dbPath, std::ios::binary).flush();
    auto* ud = UserDefault::getInstance();
    ud->setBoolForKey("ok", true);
    EXPECT_TRUE(restart()->getBoolForKey("ok"));
    EXPECT_TRUE(brokenCopies().empty());
}

TEST_F(UserDefaultTest, AStoreThatCannotBeCreatedKeepsValuesForTheSession) {
    // The parent "directory" is a plain file, so nothing can be created under it.
    std::ofstream(dir / "blocker") << "x";
    UserDefault::setDatabasePath((dir / "blocker" / "userdefault.sqlite").string());
    auto* ud = restart();
    ud->setIntegerForKey("streak", 9);
    EXPECT_EQ(ud->getIntegerForKey("streak"), 9);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.front().find("memory only"), std::string::npos) << logged.front();
    // Kept for the session, but not on disk: the caller hears so.
    EXPECT_FALSE(ud->flush());
    // The failed flush also leaves a reason behind for the caller to collect.
    EXPECT_EQ(ud->takeWriteFailure(), UserDefault::WriteError::NotWritable);
    EXPECT_EQ(readAll(dir / "blocker"), "x");
}

TEST_F(UserDefaultTest, AWriteTheDiskRefusesIsKeptReportedAndWrittenWithTheNextChange) {
    FaultyVfs disk("userdefault.sqlite");
    auto* ud = restart();
    ud->setIntegerForKey("day", 100);
    // Puts 100 on the disk as the last good value, which the reader further down must find.
    ASSERT_TRUE(ud->flush());
    EXPECT_EQ(ud->takeWriteFailure(), UserDefault::WriteError::None);

    disk.failWrites(true, SQLITE_FULL);
    ud->setBoolForKey("2", true);
    EXPECT_TRUE(ud->getBoolForKey("2")) << "the run goes on with the value";
    EXPECT_FALSE(ud->flush());
    EXPECT_TRUE(ud->hasUnsavedValues());
    EXPECT_EQ(ud->takeWriteFailure(), UserDefault::WriteError::DiskFull);
    // Taking the failure clears it, though the value itself is still waiting to be written.
    EXPECT_EQ(ud->takeWriteFailure(), UserDefault::WriteError::None) << "told once";
    // A batch on a full disk lands no part of itself.
    ud->beginBatch();
    ud->setIntegerForKey("day", 101);
    ud->setIntegerForKey("year", 126);
    EXPECT_FALSE(ud->commitBatch());
    disk.failWrites(false);
    {
        // What another process would read now: the last values the disk took.
        UserDefault::resetForTesting();
        // The disk already works again here, yet the old values are expected: closing the store
        // drops what was waiting, so "day" is 100 and not 101.
        auto* reader = UserDefault::getInstance();
        EXPECT_EQ(reader->getIntegerForKey("day"), 100);
        EXPECT_FALSE(reader->getBoolForKey("2"));
        EXPECT_EQ(reader->getIntegerForKey("year", -1), -1);
    }

    // The disk takes writes again: the next change carries every value that waited.
    ud = restart();
    disk.failWrites(true, SQLITE_FULL);
    ud->setBoolForKey("2", true);
    ud->setIntegerForKey("day", 101);
    disk.failWrites(false);
    // No flush follows: this one successful write must also bring along "2" and the "day" of 101
    // that were refused before it.
    ud->setIntegerForKey("year", 126);
    EXPECT_FALSE(ud->hasUnsavedValues());
    ud = restart();
    EXPECT_TRUE(ud->getBoolForKey("2"));
    EXPECT_EQ(ud->getIntegerForKey("day"), 101);
    EXPECT_EQ(ud->getIntegerForKey("year"), 126);
}

} // namespace
