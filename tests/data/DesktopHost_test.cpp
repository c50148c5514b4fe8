// The desktop host's store: values survive a reopen, damaged files are kept aside, pages open without a
// shell.
#include "host/desktop/DesktopHost.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "data/DataTestFixture.h"
#include "data/FaultyVfs.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs DesktopHost against real SQLite files in the fixture's temp folder: stores are opened,
// closed, reopened, damaged, locked and made to fail through FaultyVfs. Tests that involve
// GameData register the desktop store in place of the fixture's memory host. They then drop
// GameData and register the memory host again before the store is destroyed, since HostBridge is
// given only a raw pointer. damagedFiles() shows whether a store was put aside.
class DesktopHostTest : public DataTestFixture {
protected:
    // Some progress through the registered host: stage 1 won up to 1-3.
    void makeProgress() {
        // Works on whichever host is registered, so a test has to call setHost before this for the
        // progress to land in its store.
        GameData* data = GameData::instance();
        for (int level = 0; level < 3; ++level) {
            data->getQuestLevelInfo(0, level)->setStatus(2);
        }
        data->save();
    }

    std::vector<fs::path> damagedFiles() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir())) {
            // rfind from position 0 matches only at the start of the name. The extension check
            // leaves out companion files, since a name ending in ".sqlite-wal" has a different
            // extension.
            if (e.path().filename().string().rfind("store-damaged-", 0) == 0 &&
                e.path().extension() == ".sqlite") {
                found.push_back(e.path());
            }
        }
        return found;
    }
};

TEST_F(DesktopHostTest, ValuesSurviveAReopen) {
    std::string installId;
    {
        auto store = DesktopHost::open(dir().string());
        ASSERT_TRUE(store);
        EXPECT_EQ(store->getInt("missing", 7), 7);
        EXPECT_EQ(store->getString("missing", "d"), "d");
        store->setInt("PlayCount", 12);
        store->setBool("SettingMusic", false);
        store->setString("Quest1-1", "profile=泡泡$$x");
        // Batches nest. Two begins are open, so the first commit closes only the inner one and
        // challengeGuideCount still belongs to the outer batch, which the second commit ends.
        store->beginBatch();
        store->beginBatch();
        store->setInt("challengeCount", 2);
        store->commitBatch();
        store->setInt("challengeGuideCount", 3);
        store->commitBatch();
        store->commitBatch(); // an extra commit is harmless
        installId = store->getInstallId();
        EXPECT_EQ(installId.size(), 32u);
    }
    // The first store went out of scope with the block above, so these values come from the file
    // and not from the memory of an open connection.
    auto store = DesktopHost::open(dir().string());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("PlayCount", 0), 12);
    EXPECT_FALSE(store->getBool("SettingMusic", true));
    EXPECT_EQ(store->getString("Quest1-1", ""), "profile=泡泡$$x");
    EXPECT_EQ(store->getInt("challengeGuideCount", 0), 3);
    // A value of another kind reads as never set.
    EXPECT_EQ(store->getInt("Quest1-1", -1), -1);
    EXPECT_EQ(store->getString("PlayCount", "none"), "none");
    EXPECT_EQ(store->getInstallId(), installId);
    EXPECT_NE(store->getVersionCode(), 0);
    EXPECT_EQ(store->makeHead(3), "kind=3;version=" + std::to_string(store->getVersionCode()) +
                                      ";platform=" + DesktopHost::kPlatform + ";install=" + installId + ";");
}

TEST_F(DesktopHostTest, GameDataRoundTripsThroughTheStore) {
    {
        auto store = DesktopHost::open(dir().string());
        HostBridge::setHost(store.get());
        GameData::instance()->getQuestLevelInfo(0, 1)->setStatus(2);
        GameData::instance()->save();
        // GameData is dropped while the store is still registered and alive, and only then does
        // the host change back.
        GameData::resetForTesting();
        HostBridge::setHost(&host);
    }
    auto store = DesktopHost::open(dir().string());
    HostBridge::setHost(store.get());
    GameData* data = restart();
    EXPECT_TRUE(data->wasLoadedFromStore());
    EXPECT_EQ(data->getQuestLevelInfo(0, 1)->getStatus(), 2);
    // Each start adds one to the play count: 1 for the first instance, 2 after the restart.
    EXPECT_EQ(data->getPlayCount(), 2);
    EXPECT_TRUE(damagedFiles().empty());
    GameData::resetForTesting();
    HostBridge::setHost(&host);
}

TEST_F(DesktopHostTest, ADamagedRecordIsCopiedBeforeTheRepairedStoreIsWritten) {
    auto store = DesktopHost::open(dir().string());
    HostBridge::setHost(store.get());
    GameData::instance()->getQuestLevelInfo(2, 2)->setStatus(2);
    GameData::instance()->save();
    // Written through the store itself, so the database stays sound and only this one record is
    // unreadable to GameData.
    store->setString("Quest2-5", "garbage");
    GameData* data = restart();
    EXPECT_TRUE(data->wasLoadedFromStore());
    // The repair touches only the broken record: the win at level (2, 2) stays, while Quest2-5 is
    // written anew as a proper profile.
    EXPECT_EQ(data->getQuestLevelInfo(2, 2)->getStatus(), 2);
    EXPECT_NE(store->getString("Quest2-5", "").find("profile=QuestMode2-5$$"), std::string::npos);
    auto copies = damagedFiles();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(logged(copies[0].string()));
    GameData::resetForTesting();
    HostBridge::setHost(&host);
    // The copy is itself a store holding the progress as it was.
    fs::path keep = dir() / "kept";
    fs::create_directories(keep);
    // open() takes a folder and looks for the store under its fixed name, so the copy has to be
    // renamed to be opened.
    fs::copy_file(copies[0], keep / DesktopHost::kStoreFileName);
    auto old = DesktopHost::open(keep.string());
    ASSERT_TRUE(old);
    EXPECT_EQ(old->getString("Quest2-5", ""), "garbage");
    // The indices count from 0 and the keys from 1, so level (2, 2) is stored as Quest3-3.
    EXPECT_NE(old->getString("Quest3-3", "").find("status=2$$"), std::string::npos);
}

TEST_F(DesktopHostTest, AFileThatIsNoDatabaseIsMovedAside) {
    // The second text contains NUL bytes, so its length is given: 18 characters written out plus
    // the literal's closing NUL make 19. A full SQLite header takes 100 bytes.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a database", std::string(8192, 'x')},
        {"truncated header", std::string("SQLite format 3\0\x10\x00", 19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy put aside in the preceding round is removed, so that exactly one file is
        // expected in each round.
        for (const auto& p : damagedFiles()) {
            fs::remove(p);
        }
        // A log left by the preceding round's store must not lie beside the new bytes, or it could
        // be taken as part of them. Removing a file that does not exist is no error here.
        fs::remove(dir() / "store.sqlite-wal");
        fs::remove(dir() / "store.sqlite-shm");
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the store is opened.
        std::ofstream(dir() / DesktopHost::kStoreFileName, std::ios::binary | std::ios::trunc) << c.bytes;
        auto store = DesktopHost::open(dir().string());
        ASSERT_TRUE(store);
        store->setInt("PlayCount", 1);
        EXPECT_EQ(store->getInt("PlayCount", 0), 1);
        auto aside = damagedFiles();
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream in(aside[0], std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The damaged file is kept byte for byte, although a new, working store has taken its
        // place.
        EXPECT_EQ(kept, c.bytes);
    }
}

TEST_F(DesktopHostTest, AStoreLockedByAnotherCopyOfTheGameIsLeftAlone) {
    const fs::path path = dir() / DesktopHost::kStoreFileName;
    // Another process holds the store (a second copy of the game, a backup tool) in a write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value);"
                           "INSERT INTO kv VALUES('PlayCount', 7);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // SQLite locks apply between connections, so a second connection in this process can stand in
    // for another program. With the default rollback journal, an exclusive transaction shuts out
    // readers as well as writers.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_FALSE(DesktopHost::open(dir().string())) << "no store this run, rather than a new empty one";
    EXPECT_TRUE(damagedFiles().empty()) << "a healthy store is never moved aside";
    EXPECT_TRUE(logged("it is left as it is"));

    // The table and its row were committed before the lock was taken, so ending this transaction
    // only releases the lock.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    auto store = DesktopHost::open(dir().string());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("PlayCount", 0), 7) << "the progress is still there once the lock is gone";
}

TEST_F(DesktopHostTest, PagesOpenWithoutAShell) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "in a browser a page opens in a new tab, not through a program";
#endif
    auto store = DesktopHost::open(dir().string());
    store->launchGameCommunity(); // no URL: only logged
    EXPECT_TRUE(logged("game community asked for"));
    // "touch" stands in for the browser: the whole URL must reach it as one argument, shell
    // characters and all, so it creates exactly this file.
    fs::path target = dir() / "page; rm -rf x $(id).html";
    store->setOpenCommand("touch");
    store->setPageUrl(DesktopHost::Page::MoreGames, target.string());
    store->viewMoreGames();
    // The opened program runs on its own, so the file may appear a little later. The loop waits at
    // most 200 times 10 ms, about 2 seconds, and stops as soon as the file is there.
    for (int i = 0; i < 200 && !fs::exists(target); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(fs::exists(target));
    store->setOpenCommand("/nonexistent/opener");
    store->setPageUrl(DesktopHost::Page::Recommend, "http://example.test/");
    store->launchGameRecommend();
    // Checked without waiting, so the failed start has to be logged by the time
    // launchGameRecommend() returns.
    EXPECT_TRUE(logged("could not be started"));
}

TEST(DesktopHostOpen, AnUnusableFolderGivesNoHost) {
    // On Linux no folder can be made under /proc, not even by root, so this path fails whoever
    // runs the test.
    EXPECT_FALSE(DesktopHost::open("/proc/fizzlark-cannot-exist/data"));
}

namespace {
// Another program writes to the store (here: a note in its meta table), so the game's connection can no
// longer trust what it has cached and its next read goes to the disk.
void touchStoreFromOutside(const fs::path& store) {
    sqlite3* other = nullptr;
    // Naming the "unix" layer goes past FaultyVfs, which is the default while it exists, so this
    // write uses up none of the armed faults. Without the create flag, a wrong path fails instead
    // of making a new file.
    ASSERT_EQ(sqlite3_open_v2(store.c_str(), &other, SQLITE_OPEN_READWRITE, "unix"), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "INSERT OR REPLACE INTO meta(key, value) VALUES('touched', 'yes')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
}
} // namespace

TEST_F(DesktopHostTest, AReadTheDiskFailsIsReportedAndRetriedNotTakenForAFirstStart) {
    // Has to exist before the store is opened, because a connection takes the default file layer
    // at the moment it opens.
    FaultyVfs disk;
    auto store = DesktopHost::open(dir().string());
    ASSERT_TRUE(store);
    HostBridge::setHost(store.get());
    makeProgress();
    const int playCount = store->getInt("PlayCount", 0);
    GameData::resetForTesting();

    // The store answers a key it failed to read with the default, and says so once.
    touchStoreFromOutside(store->getStorePath());
    disk.failReads(1);
    // The unusual default -7 tells a failed read apart from a stored count. Taking the failure
    // clears it, so the second take returns false, and the next read succeeds because only one
    // fault was armed.
    EXPECT_EQ(store->getInt("PlayCount", -7), -7);
    EXPECT_TRUE(store->takeReadFailure());
    EXPECT_FALSE(store->takeReadFailure());
    EXPECT_EQ(store->getInt("PlayCount", -7), playCount);
    EXPECT_FALSE(store->takeReadFailure());

    // At start: read again, and the progress is all there.
    touchStoreFromOutside(store->getStorePath());
    disk.failReads(1);
    GameData* data = restart();
    // The counter runs on for the life of the disk object: one failure from the direct read above
    // and one from this start.
    EXPECT_EQ(disk.failedReads(), 2);
    EXPECT_TRUE(data->wasLoadedFromStore());
    EXPECT_EQ(data->getPlayCount(), playCount + 1);
    EXPECT_EQ(data->getQuestLevelInfo(0, 2)->getStatus(), 2);
    EXPECT_TRUE(damagedFiles().empty());
    GameData::resetForTesting();
    HostBridge::setHost(&host);
}

TEST_F(DesktopHostTest, AWriteTheFullDiskRefusesIsReportedAndItsBatchLandsNotAtAll) {
    FaultyVfs disk;
    auto store = DesktopHost::open(dir().string());
    ASSERT_TRUE(store);
    store->setInt("challengeCount", 1);
    EXPECT_EQ(store->takeWriteFailure(), StoreWriteError::None);

    // Unlike failReads, this stays on until it is switched off, so every write below meets it.
    disk.failWrites(true);
    store->setString("Quest1-1", "won");
    EXPECT_EQ(store->takeWriteFailure(), StoreWriteError::DiskFull);
    EXPECT_EQ(store->takeWriteFailure(), StoreWriteError::None);
    // Both writes belong to one batch, so neither may land: after the reopen challengeCount is
    // still 1, from before the fault, and challengeGuideCount is still unset.
    store->beginBatch();
    store->setInt("challengeCount", 2);
    store->setInt("challengeGuideCount", 2);
    store->commitBatch();
    EXPECT_EQ(store->takeWriteFailure(), StoreWriteError::DiskFull);
    // A different SQLite code has to come out as a different error, so that a read-only store is
    // not reported as a full disk.
    disk.failWrites(true, SQLITE_READONLY);
    store->setInt("PlayCount", 5);
    EXPECT_EQ(store->takeWriteFailure(), StoreWriteError::NotWritable);

    // Room again: the store works on, and holds none of what failed.
    disk.failWrites(false);
    store->setInt("SettingShootMode", 1);
    EXPECT_EQ(store->takeWriteFailure(), StoreWriteError::None);
    // The old connection is closed before the new one opens, so the checks below read what is
    // really in the file.
    store.reset();
    store = DesktopHost::open(dir().string());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getString("Quest1-1", "none"), "none");
    EXPECT_EQ(store->getInt("challengeCount", 0), 1);
    EXPECT_EQ(store->getInt("challengeGuideCount", 0), 0);
    EXPECT_EQ(store->getInt("PlayCount", 0), 0);
    EXPECT_EQ(store->getInt("SettingShootMode", 0), 1);
}

TEST_F(DesktopHostTest, AWinSavedOnAFullDiskLandsAtTheNextSave) {
    FaultyVfs disk;
    auto store = DesktopHost::open(dir().string());
    ASSERT_TRUE(store);
    HostBridge::setHost(store.get());
    // The first start happens while writes still work, so the win below is what fails to be saved.
    GameData* data = GameData::instance();
    disk.failWrites(true);
    data->getQuestLevelInfo(0, 0)->setStatus(2);
    data->getQuestLevelInfo(0, 0)->setBestScore(89500);
    data->saveGameLevelInfo(data->getQuestLevelInfo(0, 0));
    EXPECT_TRUE(data->hasUnsavedChanges());
    EXPECT_EQ(data->getSaveFailure(), StoreWriteError::DiskFull);
    disk.failWrites(false);
    // A change to an unrelated setting is enough to bring the held-back win into the store, with
    // no second save of the level itself.
    data->setSettingSfx(false);
    EXPECT_FALSE(data->hasUnsavedChanges());
    // The score is checked after a restart, since the old GameData would hold 89500 in memory
    // whether or not it was stored.
    data = restart();
    EXPECT_EQ(data->getQuestLevelInfo(0, 0)->getBestScore(), 89500);
    GameData::resetForTesting();
    HostBridge::setHost(&host);
}
