// The player data store: fresh start, reload, damaged data, progress rules and what gets written.
#include "data/GameData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/Utils.h"
#include "data/DataTestFixture.h"

using GameDataTest = DataTestFixture;

// The first call to instance() on an empty store loads and also writes: PlayCount 1, the settings,
// forty quest records and nine items are in the host before save() is ever called here. Keys and
// profiles count stages and levels from 1, while mainLevel and subLevel inside a record count from
// 0, so Quest1-1 holds 0 and 0.
TEST_F(GameDataTest, FirstStartWritesAFreshStore) {
    GameData* data = GameData::instance();
    EXPECT_FALSE(data->wasLoadedFromStore());
    EXPECT_EQ(host.value<int>("versionCode"), 3);
    EXPECT_EQ(host.value<int>("PlayCount"), 1);
    EXPECT_TRUE(host.value<bool>("SettingMusic"));
    EXPECT_TRUE(host.value<bool>("SettingSfx"));
    // Counts the records with status 1 (open). Exactly one of the forty may be open on a fresh
    // store, and the packed text of Quest1-1 further down shows which.
    int open = 0;
    for (int stage = 1; stage <= 4; ++stage) {
        for (int level = 1; level <= 10; ++level) {
            std::string key = "Quest" + std::to_string(stage) + "-" + std::to_string(level);
            ASSERT_TRUE(host.has(key)) << key;
            auto record = GameLevelInfo::unpackLevelInfoFromString(host.value<std::string>(key));
            ASSERT_TRUE(record);
            EXPECT_EQ(record->getProfile(),
                      "QuestMode" + std::to_string(stage) + "-" + std::to_string(level));
            open += record->getStatus() == 1 ? 1 : 0;
        }
    }
    EXPECT_EQ(open, 1);
    EXPECT_EQ(host.value<std::string>("Quest1-1"),
              "mode=0$$mainLevel=0$$subLevel=0$$status=1$$bestScore=0$$rank=0$$bestRemoveCount=0$$"
              "profile=QuestMode1-1$$levelCompleteCount=0$$");
    for (int type = 1; type <= 9; ++type) {
        EXPECT_EQ(host.value<std::string>("PowerItem" + std::to_string(type)),
                  "type=" + std::to_string(type) + "$$status=0$$count=0$$");
    }
    // The result is a flat index over all stages, stage * 10 + level with both counted from 0, so
    // 0 means level 1-1.
    EXPECT_EQ(data->getFirstQuestLevelOfStatus(1), 0);
    EXPECT_EQ(data->getChallengeLevelInfo(0, 0)->getProfile(), "ChallengeMode1-1");
    EXPECT_EQ(data->getCMChallengeLevelInfo()->getProfile(), "CMChallengeMode1-1");
    EXPECT_EQ(data->getChallengeLevelInfo(0, 1), nullptr);
    // Nothing was there, so there was nothing to keep.
    EXPECT_TRUE(host.damagedCopies.empty());
}

TEST_F(GameDataTest, SaveIsOneBatchInTheStoredOrder) {
    GameData* data = GameData::instance();
    // The first start has already written to the host, so the log is emptied and the batch count
    // remembered; what follows then measures this one save() alone.
    host.writes.clear();
    int before = host.batches;
    data->save();
    EXPECT_EQ(host.batches, before + 1);
    // A depth of 0 shows that every beginBatch() was matched by a commitBatch().
    EXPECT_EQ(host.batchDepth, 0);
    // PlayCount, twelve settings, forty quest records and nine items make 62 writes. In the log
    // that puts PlayCount at index 0, settings at 1 to 12, quests at 13 to 52 and items at 53 to
    // 61.
    ASSERT_EQ(host.writes.size(), 1u + 12u + 40u + 9u);
    const char* order[] = {"PlayCount",
                           "SettingMusic",
                           "SettingSfx",
                           "SettingShootMode",
                           "activeChallenge",
                           "activeChallengeGuide",
                           "challengeCount",
                           "challengeGuideCount",
                           "alreadyGotLoginAward",
                           "versionCode",
                           "SettingMusicVolume",
                           "SettingSfxVolume",
                           "SettingReduceMotion",
                           "Quest1-1",
                           "Quest1-2"};
    for (size_t i = 0; i < std::size(order); ++i) {
        // The log holds "key=value", and packed records contain further equals signs, so the key
        // is what stands before the first one.
        EXPECT_EQ(host.writes[i].substr(0, host.writes[i].find('=')), order[i]);
    }
    EXPECT_EQ(host.writes[52].substr(0, 10), "Quest4-10=");
    EXPECT_EQ(host.writes[53].substr(0, 11), "PowerItem1=");
    // Items are not stored in number order: PowerItem7 directly follows PowerItem1. Code that
    // reads the log by position has to allow for that.
    EXPECT_EQ(host.writes[54].substr(0, 11), "PowerItem7=");
}

TEST_F(GameDataTest, SecondStartReadsEverythingBack) {
    GameData* data = GameData::instance();
    data->setSettingShootMode(2);
    data->setActiveChallenge(true);
    data->getQuestLevelInfo(1, 4)->setStatus(2);
    data->getQuestLevelInfo(1, 4)->setBestScore(777);
    // Writes this record by itself; the item counts set below reach the store through save().
    data->saveGameLevelInfo(data->getQuestLevelInfo(1, 4));
    data->getPowerItemInfo(3)->setCount(4);
    data->getPowerItemInfo(5)->setCount(2); // revival items never carry over
    data->getPowerItemInfo(6)->setCount(1);
    data->save();

    // PlayCount goes up by one on each start that finds a store and is written back at once, so
    // the first run's 1 becomes 2 here and 3 at the restart that ends the test.
    data = restart();
    EXPECT_TRUE(data->wasLoadedFromStore());
    EXPECT_TRUE(logged("Load successful!"));
    EXPECT_EQ(data->getPlayCount(), 2);
    EXPECT_EQ(host.value<int>("PlayCount"), 2);
    EXPECT_EQ(data->getSettingShootMode(), 2);
    EXPECT_TRUE(data->getActiveChallenge());
    ASSERT_EQ(data->getQuestLevels().size(), 40u);
    EXPECT_EQ(data->getQuestLevelInfo(1, 4)->getStatus(), 2);
    EXPECT_EQ(data->getQuestLevelInfo(1, 4)->getBestScore(), 777);
    EXPECT_EQ(data->getPowerItemInfo(3)->getCount(), 4);
    EXPECT_EQ(data->getPowerItemInfo(5)->getCount(), 0);
    EXPECT_EQ(data->getPowerItemInfo(6)->getCount(), 0);
    // The count of 2 set before the restart must be gone from the store as well as from memory, or
    // a later start could bring the item back.
    EXPECT_EQ(host.value<std::string>("PowerItem5"), "type=5$$status=0$$count=0$$");
    EXPECT_EQ(restart()->getPlayCount(), 3);
}

// Progress spread over the store: stage 1 won up to 1-4, 1-5 open; 2-4 won, 2-5 open; bombs in stock.
void makeProgress(GameData* data) {
    // Indices count from 0, so this wins 1-1 to 1-4. With 2-4 below that makes five won levels,
    // the total the damage test counts against.
    for (int level = 0; level < 4; ++level) {
        data->getQuestLevelInfo(0, level)->setStatus(2);
    }
    data->getQuestLevelInfo(0, 3)->setBestScore(1234);
    data->getQuestLevelInfo(0, 4)->setStatus(1);
    data->getQuestLevelInfo(1, 3)->setStatus(2);
    data->getQuestLevelInfo(1, 4)->setStatus(1);
    data->getPowerItemInfo(3)->setCount(4);
    data->getPowerItemInfo(4)->setCount(2);
    data->save();
}

TEST_F(GameDataTest, ADamagedRecordCostsOnlyItself) {
    makeProgress(GameData::instance());
    // Each case spoils one key. Stage and level are the 0-based indices of that key, so Quest2-5
    // is 1 and 4, and statusAfter is the status worked out from the level before it, since the
    // record's own is lost.
    struct Damage {
        const char* key;
        const char* value; // null: the key is gone
        int stage, level;  // the quest record rebuilt (-1: an item)
        int statusAfter;
    } damages[] = {
        {"Quest2-5", nullptr, 1, 4, 1},              // the level before it was won: open
        {"Quest1-6", "mode=0$$status=1$$", 0, 5, 0}, // the level before it is open, not won: locked
        {"Quest1-1", "garbage", 0, 0, 1},            // the first level is always open
        {"PowerItem4", "type=12$$status=0$$count=1$$", -1, -1, 0},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.key);
        // Every case starts from the same progress: the values are put back at the end of the
        // round, and the restart there reloads them into memory.
        auto saved = host.values;
        if (d.value) {
            host.values[d.key] = std::string(d.value);
        } else {
            host.values.erase(d.key);
        }
        // The kept copies are not reset between rounds, so the check below looks for exactly one
        // more than before.
        const size_t copies = host.damagedCopies.size();
        GameData* data = restart();
        EXPECT_TRUE(data->wasLoadedFromStore());
        EXPECT_TRUE(logged(std::string("stored ") + (d.stage < 0 ? "item " : "record ") + d.key));
        // The store as it was found is kept, then the repaired one written.
        ASSERT_EQ(host.damagedCopies.size(), copies + 1);
        // The copy has to show the store before the repair. A spoiled value is therefore still in
        // it, and an erased key is still absent; a copy taken after the repair would hold the key
        // in both cases.
        EXPECT_EQ(host.damagedCopies.back().count(d.key), d.value ? 1u : 0u);
        EXPECT_TRUE(logged("memory-copy-"));
        ASSERT_EQ(data->getQuestLevels().size(), 40u);
        ASSERT_EQ(data->getAllPowerItems().size(), 9u);
        if (d.stage >= 0) {
            GameLevelInfo* rebuilt = data->getQuestLevelInfo(d.stage, d.level);
            EXPECT_EQ(rebuilt->getStatus(), d.statusAfter);
            EXPECT_EQ(rebuilt->getBestScore(), 0);
            // The rebuilt record must also have been written back, so that memory and store agree
            // without a further save().
            EXPECT_EQ(GameLevelInfo::packLevelInfoToString(rebuilt), host.value<std::string>(d.key));
        } else {
            // Type 12 is outside the item types 1 to 9, so the stored count of 1 is dropped and
            // item 4 starts again at 0.
            EXPECT_EQ(data->getPowerItemInfo(4)->getCount(), 0);
            EXPECT_EQ(host.value<std::string>(d.key), "type=4$$status=0$$count=0$$");
        }
        // Everything else is as it was.
        EXPECT_EQ(data->getQuestLevelInfo(0, 3)->getStatus(), 2);
        EXPECT_EQ(data->getQuestLevelInfo(0, 3)->getBestScore(), 1234);
        EXPECT_EQ(data->getQuestLevelInfo(1, 3)->getStatus(), 2);
        EXPECT_EQ(data->getPowerItemInfo(3)->getCount(), 4);
        // Five levels were won. Only losing Quest1-1 changes that, because it comes back open
        // instead of won, leaving 4; Quest1-6 and Quest2-5 had not been won, so the total stays 5.
        EXPECT_EQ(data->getCompleteQuestLevelCount(), d.stage == 0 && d.level == 0 ? 4 : 5);
        host.values = saved;
        restart();
    }
}

TEST_F(GameDataTest, AStoreWithRecordsButNoVersionCodeIsRepairedNotStartedAfresh) {
    makeProgress(GameData::instance());
    // Taken once before the loop. The store is not put back between rounds, so the first restart
    // gives plays + 1 and the second plays + 2.
    const int plays = host.value<int>("PlayCount");
    // A marker that reads as 0 (missing, or text that is no number on the host) and one that is gone.
    for (bool erase : {false, true}) {
        SCOPED_TRACE(erase ? "version code gone" : "version code 0");
        host.damagedCopies.clear();
        if (erase) {
            host.values.erase("versionCode");
        } else {
            // The int 0 is also what a missing number reads as, so a 0 here must not be taken as
            // proof of an empty store while quest records are present.
            host.values["versionCode"] = 0;
        }
        GameData* data = restart();
        EXPECT_TRUE(data->wasLoadedFromStore());
        ASSERT_EQ(host.damagedCopies.size(), 1u) << "the store as it was is kept";
        // The copy includes the player's records, so it was taken from the full store and not from
        // a fresh one.
        EXPECT_TRUE(host.damagedCopies.back().count("Quest1-4"));
        EXPECT_TRUE(logged("saved player data has no readable version code but holds records"));
        ASSERT_EQ(data->getQuestLevels().size(), 40u);
        EXPECT_EQ(data->getQuestLevelInfo(0, 3)->getStatus(), 2);
        EXPECT_EQ(data->getQuestLevelInfo(0, 3)->getBestScore(), 1234);
        EXPECT_EQ(data->getPowerItemInfo(3)->getCount(), 4);
        EXPECT_EQ(host.value<int>("versionCode"), 3) << "the marker is written again";
        EXPECT_EQ(host.value<int>("PlayCount"), plays + (erase ? 2 : 1));
    }
    // Only a store with no record at all is a first start.
    host.values.clear();
    // A PlayCount alone is no record. The start counts as a first one and the 12 is replaced by 1,
    // not raised to 13.
    host.values["PlayCount"] = 12;
    host.damagedCopies.clear();
    GameData* data = restart();
    EXPECT_FALSE(data->wasLoadedFromStore());
    EXPECT_EQ(host.value<int>("PlayCount"), 1);
}

TEST_F(GameDataTest, AnItemUnderAnotherKeyIsMendedToItsKey) {
    GameData* data = GameData::instance();
    data->getPowerItemInfo(2)->setCount(1);
    data->save();
    // The text is well formed, but its type 2 is already held by PowerItem2. The key decides: the
    // entry becomes type 3 and keeps its count of 5, and the real item 2 keeps its 1.
    host.values["PowerItem3"] = std::string("type=2$$status=0$$count=5$$");
    data = restart();
    EXPECT_TRUE(logged("stored item PowerItem3 holds type 2"));
    EXPECT_EQ(data->getPowerItemInfo(2)->getCount(), 1);
    ASSERT_NE(data->getPowerItemInfo(3), nullptr);
    EXPECT_EQ(data->getPowerItemInfo(3)->getCount(), 5);
    EXPECT_EQ(data->getPowerItemInfo(3)->getName(), "炸弹泡泡");
    // A set drops duplicates, so nine entries from the list of items mean nine different types;
    // two items of type 2 would leave only eight.
    std::set<int> types;
    for (const auto& item : data->getAllPowerItems()) {
        types.insert(item->getType());
    }
    EXPECT_EQ(types.size(), 9u);
    EXPECT_EQ(host.value<std::string>("PowerItem3"), "type=3$$status=0$$count=5$$");
    EXPECT_TRUE(host.damagedCopies.empty()) << "nothing was lost, so nothing needed keeping";
}

TEST_F(GameDataTest, AReadTheHostCannotAnswerIsNeverTakenForMissingData) {
    makeProgress(GameData::instance());
    // The host reports version 3, so a 7 that survives every round proves that the load neither
    // started afresh nor wrote the marker again.
    host.values["versionCode"] = 7; // written by an older build: a fresh start would write 3
    // failNextReads fails a number of reads and then recovers, so a retry gets the answer. Keys in
    // unreadable fail at every try, and only those may end up in getUnreadKeys().
    struct Case {
        const char* what;
        int failNextReads;
        std::set<std::string> unreadable;
    } cases[] = {
        {"one read fails once", 1, {}},
        {"the version code never answers", 0, {"versionCode"}},
        {"a record and a setting never answer", 0, {"Quest1-4", "PowerItem3", "SettingMusic"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected values for this round, and also what the store is set back to at its end,
        // so that PlayCount and the changed score do not carry over into the next case.
        const auto before = host.values;
        host.failNextReads = c.failNextReads;
        host.unreadable = c.unreadable;
        logLines.clear();
        GameData* data = restart();
        EXPECT_TRUE(data->wasLoadedFromStore());
        EXPECT_TRUE(host.damagedCopies.empty()) << "unanswered is not damaged";
        // In the first case this set is empty: the single failed read was tried again and
        // answered, so no key stays marked as unread.
        EXPECT_EQ(data->getUnreadKeys(), c.unreadable);
        for (const std::string& key : c.unreadable) {
            EXPECT_TRUE(logged("stored " + key + " could not be read")) << key;
        }
        // Whatever was read is played with; what was not keeps its stored value through every save.
        EXPECT_EQ(data->getQuestLevelInfo(1, 3)->getStatus(), 2);
        EXPECT_EQ(data->getPlayCount(), std::get<int>(before.at("PlayCount")) + 1);
        // In the last case Quest1-4 and SettingMusic are both unread, so this score and the
        // setting below change in memory only. Writing them would replace stored values that the
        // game has never seen.
        data->getQuestLevelInfo(0, 3)->setBestScore(9999);
        data->saveGameLevelInfo(data->getQuestLevelInfo(0, 3));
        data->setSettingMusic(false);
        data->save();
        for (const std::string& key : c.unreadable) {
            EXPECT_EQ(host.values.at(key), before.at(key)) << key;
        }
        EXPECT_EQ(host.value<int>("versionCode"), 7);
        host.unreadable.clear();
        host.values = before;
    }
}

TEST_F(GameDataTest, AStoreThatAnswersNothingIsNotWrittenOver) {
    makeProgress(GameData::instance());
    const auto before = host.values;
    host.writes.clear();
    // Counts only the reads of the restart below, for the limit at the end of the test.
    host.readsTried = 0;
    for (const auto& [key, value] : before) {
        // Every key that exists is made unreadable. The values are still there, so this must not
        // look like an empty store, which would be filled with fresh records.
        host.unreadable.insert(key);
    }
    GameData* data = restart();
    // The run goes on with fresh values in memory, and writes none of them.
    EXPECT_EQ(data->getQuestLevels().size(), 40u);
    EXPECT_EQ(data->getFirstQuestLevelOfStatus(1), 0);
    // Even a win that is saved explicitly must stay in memory, because the stored Quest1-1 may
    // hold better progress that could not be read.
    data->getQuestLevelInfo(0, 0)->setStatus(2);
    data->saveGameLevelInfo(data->getQuestLevelInfo(0, 0));
    EXPECT_TRUE(host.writes.empty());
    EXPECT_EQ(host.values, before);
    // Retries are brief: a few for the whole start, not a few for every key.
    EXPECT_LT(host.readsTried, static_cast<int>(before.size()) + 12);
}

TEST_F(GameDataTest, AFailedWriteIsKeptSavedAtTheNextSaveAndToldOnce) {
    std::vector<std::string> told;
    GameData* data = GameData::instance();
    // The handler is set while writes still work, so nothing is waiting to be told and the first
    // message comes from the failed save below.
    GameData::setSaveFailureHandler([&told](const std::string& text) { told.push_back(text); });
    host.failWrites = StoreWriteError::DiskFull;
    // A win while the disk is full.
    GameLevelInfo* level = data->getQuestLevelInfo(0, 0);
    level->setStatus(2);
    level->setBestScore(89500);
    data->saveGameLevelInfo(level);
    // The change stays marked as unsaved, and that is what lets a later save of something else
    // write it.
    EXPECT_TRUE(data->hasUnsavedChanges());
    EXPECT_EQ(data->getSaveFailure(), StoreWriteError::DiskFull);
    EXPECT_TRUE(logged("player data could not be saved (the disk is full)"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("磁盘空间已满"), std::string::npos);
    // Still failing: kept, and the player is not told again.
    data->getPowerItemInfo(3)->setCount(2);
    data->savePowerItemInfo(data->getPowerItemInfo(3));
    data->setSettingSfx(false);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_TRUE(data->hasUnsavedChanges());

    // Room again: the next save of anything lands every change.
    host.failWrites = StoreWriteError::None;
    // A setter for an unrelated setting is enough to write the level record, the item and the
    // sound setting that were held back; the restart below reads all three from the store.
    data->setChallengeGuideCount(1);
    EXPECT_FALSE(data->hasUnsavedChanges());
    data = restart();
    EXPECT_EQ(data->getQuestLevelInfo(0, 0)->getBestScore(), 89500);
    EXPECT_EQ(data->getPowerItemInfo(3)->getCount(), 2);
    EXPECT_FALSE(data->getSettingSfx());

    // A later failure is news again, with its own reason.
    host.failWrites = StoreWriteError::NotWritable;
    // The successful save in between ended the first run of failures, so this one is told anew,
    // with the text for its own error.
    data->setSettingShootMode(1);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1].find("无法写入"), std::string::npos);
    // The handler holds a reference to the local list of messages, so it is removed before that
    // list goes away.
    GameData::setSaveFailureHandler(nullptr);
}

TEST_F(GameDataTest, AFailureAtStartIsToldOnceSomeoneCanTellIt) {
    // Set before the first instance() call, so the writes of the fresh start themselves fail at a
    // time when no handler exists.
    host.failWrites = StoreWriteError::Other;
    GameData* data = GameData::instance();
    EXPECT_TRUE(data->hasUnsavedChanges());
    std::vector<std::string> told;
    // Setting the handler delivers the waiting message at once; no further save is needed to bring
    // it out.
    GameData::setSaveFailureHandler([&told](const std::string& text) { told.push_back(text); });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], GameData::saveFailureText(StoreWriteError::Other));
    GameData::setSaveFailureHandler(nullptr);
}

TEST_F(GameDataTest, ARecordNamingAnotherLevelKeepsItsResultsUnderItsOwnKey) {
    GameData* data = GameData::instance();
    // Gives Quest3-9 progress of its own, so that a save of the wrongly named record under that
    // key would show up as a lost 4321.
    data->getQuestLevelInfo(2, 8)->setStatus(1);
    data->getQuestLevelInfo(2, 8)->setBestScore(4321);
    data->saveGameLevelInfo(data->getQuestLevelInfo(2, 8));
    const std::string named = host.value<std::string>("Quest3-9");
    // A complete record whose only fault is its place: indices 2 and 8 belong to Quest3-9. Unlike
    // a damaged record it is not rebuilt, so status, score, rank and completion count survive
    // while indices and profile are set from the key.
    host.values["Quest1-2"] = std::string("mode=0$$mainLevel=2$$subLevel=8$$status=2$$bestScore=900$$rank=2$$"
                                          "bestRemoveCount=0$$profile=QuestMode3-9$$levelCompleteCount=3$$");
    data = restart();
    ASSERT_TRUE(data->wasLoadedFromStore());
    EXPECT_TRUE(logged("Quest1-2 names another level"));
    GameLevelInfo* second = data->getQuestLevelInfo(0, 1);
    EXPECT_EQ(second->getMainLevel(), 0);
    EXPECT_EQ(second->getSubLevel(), 1);
    EXPECT_EQ(second->getProfile(), "QuestMode1-2");
    EXPECT_EQ(second->getStatus(), 2);
    EXPECT_EQ(second->getBestScore(), 900);
    EXPECT_EQ(second->getBestRank(), 2);
    EXPECT_EQ(second->getLevelCompleteCount(), 3);
    // Saving it touches its own key only; the level it named keeps its progress.
    data->saveGameLevelInfo(second);
    EXPECT_NE(host.value<std::string>("Quest1-2").find("profile=QuestMode1-2$$"), std::string::npos);
    // Compared as whole packed text, so a change to any field of Quest3-9 would be noticed, not
    // just one to its score.
    EXPECT_EQ(host.value<std::string>("Quest3-9"), named);
    EXPECT_EQ(data->getQuestLevelInfo(2, 8)->getBestScore(), 4321);
}

TEST_F(GameDataTest, ARecordWithAStrayLevelFileIsMendedSoItsSaveReadsBack) {
    GameData* data = GameData::instance();
    // A write cut short inside the last field: the "$" left on the name would break the saved form.
    host.values["Quest1-2"] = std::string("mode=0$$mainLevel=0$$subLevel=1$$status=1$$bestScore=700$$rank=1$$"
                                          "bestRemoveCount=0$$levelCompleteCount=2$$profile=QuestMode1-2$");
    data = restart();
    ASSERT_TRUE(data->wasLoadedFromStore());
    EXPECT_EQ(data->getQuestLevelInfo(0, 1)->getProfile(), "QuestMode1-2");
    EXPECT_EQ(data->getQuestLevelInfo(0, 1)->getBestScore(), 700);
    // The second start reads what the first one left in the store, so it shows that the mended
    // record can be parsed again with its results intact.
    data = restart();
    ASSERT_TRUE(data->wasLoadedFromStore());
    EXPECT_EQ(data->getQuestLevelInfo(0, 1)->getLevelCompleteCount(), 2);
}

TEST_F(GameDataTest, NoHostStartsFreshEveryTime) {
    // The host has to be taken away before the first instance() call, because that call already
    // loads and writes.
    HostBridge::setHost(nullptr);
    GameData* data = GameData::instance();
    EXPECT_EQ(data->getVersionCode(), 0);
    // Setters still work without a host, but the value lives only in this instance, so after the
    // restart music is on again.
    data->setSettingMusic(false);
    EXPECT_FALSE(data->getSettingMusic());
    data = restart();
    EXPECT_FALSE(data->wasLoadedFromStore());
    EXPECT_TRUE(data->getSettingMusic());
}

TEST_F(GameDataTest, UnlockAndAdvanceRules) {
    GameData* data = GameData::instance();
    // Level 1-10 is the last of its stage, so the next one is 2-1, at indices 1 and 0.
    data->setCurQuestLevel(0, 9);
    GameLevelInfo* next = data->unlockNextQuestLevel();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next, data->getQuestLevelInfo(1, 0));
    EXPECT_EQ(next->getStatus(), 1);
    // Reading the flag clears it, so a second call returns false and an unlock can be reported
    // only once.
    EXPECT_TRUE(next->getAndClearJustUnlockFlag());
    EXPECT_FALSE(next->getAndClearJustUnlockFlag());
    // An already open or won level keeps its status and gets no flag.
    next->setStatus(2);
    EXPECT_EQ(data->unlockNextQuestLevel()->getStatus(), 2);
    EXPECT_FALSE(next->getAndClearJustUnlockFlag());
    EXPECT_FALSE(data->isQuestStageLocked(1));
    EXPECT_TRUE(data->isQuestStageLocked(2));

    // Unlocking left the current level at 1-10. Advancing is the separate step that moves it to
    // 2-1.
    EXPECT_TRUE(data->advanceQuestLevel());
    EXPECT_EQ(data->getCurQuestLevelMain(), 1);
    EXPECT_EQ(data->getCurQuestLevelSub(), 0);
    // Level 4-10 has no successor: unlocking returns null, advancing returns false and the current
    // level stays where it is.
    data->setCurQuestLevel(3, 9);
    EXPECT_EQ(data->unlockNextQuestLevel(), nullptr);
    EXPECT_FALSE(data->advanceQuestLevel());
    EXPECT_EQ(data->getCurQuestLevelMain(), 3);
    EXPECT_EQ(data->getCurQuestLevelSub(), 9);
    // Levels outside the forty are refused.
    data->setCurQuestLevel(4, 0);
    data->setCurQuestLevel(-1, 0);
    EXPECT_EQ(data->getCurQuestLevelInfo(), data->getQuestLevelInfo(3, 9));
    EXPECT_EQ(data->getQuestLevelInfo(0, 10), nullptr);
    EXPECT_EQ(data->getQuestLevelInfo(4, 0), nullptr);

    for (int level = 0; level < 10; ++level) {
        data->getQuestLevelInfo(2, level)->setStatus(2);
    }
    EXPECT_TRUE(data->isQuestStageComplete(2));
    EXPECT_FALSE(data->isQuestStageComplete(1));
    EXPECT_EQ(data->getCompleteQuestLevelCountInStage(2), 10);
    // Ten won levels in stage 3 and the one at 2-1 set to won above.
    EXPECT_EQ(data->getCompleteQuestLevelCount(), 11);
    // Level 2-1 has flat index 1 * 10 + 0 = 10 and comes before the won levels of stage 3, which
    // start at 20. A status that no level has gives -1.
    EXPECT_EQ(data->getFirstQuestLevelOfStatus(2), 10);
    EXPECT_EQ(data->getFirstQuestLevelOfStatus(7), -1);
}

TEST_F(GameDataTest, SettersWriteAllSettings) {
    GameData* data = GameData::instance();
    host.writes.clear();
    // Switches music and sound effects together. Both changes go out in one pass over the twelve
    // settings, not in one pass for each.
    data->setMusic(false);
    EXPECT_FALSE(data->getSettingMusic());
    EXPECT_FALSE(data->getSettingSfx());
    ASSERT_EQ(host.writes.size(), 12u);
    EXPECT_EQ(host.writes[0], "SettingMusic=false");
    EXPECT_EQ(host.writes[1], "SettingSfx=false");
    EXPECT_EQ(host.writes[8], "versionCode=3");
    EXPECT_EQ(host.writes[9], "SettingMusicVolume=100");
    host.writes.clear();
    // Raising the count only changes memory; PlayCount is not among the settings and is written by
    // save().
    data->increasePlayCount();
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(GameDataTest, ChallengeRecordsNeverOverwriteQuestRecords) {
    GameData* data = GameData::instance();
    std::string quest = host.value<std::string>("Quest1-1");
    // Indices 0 and 0 are also those of Quest1-1, so saving by index alone would put the challenge
    // result over the quest record.
    GameLevelInfo* challenge = data->getChallengeLevelInfo(0, 0);
    challenge->setStatus(2);
    challenge->setBestRemoveCount(120);
    data->saveGameLevelInfo(challenge);
    data->saveGameLevelInfo(data->getCMChallengeLevelInfo());
    EXPECT_EQ(host.value<std::string>("Quest1-1"), quest);
    EXPECT_EQ(restart()->getQuestLevelInfo(0, 0)->getProfile(), "QuestMode1-1");
}

TEST_F(GameDataTest, AwardItemsAddUpAndAreSavedOnceTogether) {
    // Creates the store first, so that the writes of a fresh start are not in the log checked
    // below.
    GameData::instance();
    host.writes.clear();
    // Each pair is an item type and an amount. Type 3 comes twice and adds up to 2 + 1 = 3; type
    // 42 does not exist and is passed over without a write.
    Utils::saveAwardItems({{3, 2}, {3, 1}, {42, 5}});
    EXPECT_EQ(GameData::instance()->getPowerItemInfo(3)->getCount(), 3);
    // One batch, each item once with what it came to.
    EXPECT_EQ(host.writes, (std::vector<std::string>{"PowerItem3=type=3$$status=0$$count=3$$"}));
    // The count is already 3, so a plain int addition would overflow. The sum stops at the largest
    // int instead.
    Utils::saveAwardItems({{3, 2147483647}});
    EXPECT_EQ(GameData::instance()->getPowerItemInfo(3)->getCount(), 2147483647);
}

// The comfort settings: a fresh store has full volume and full motion; a store from before them (no keys)
// reads the same; what is set comes back after a restart; a stored volume off its steps goes to the nearer
// step, one outside 0..100 to the end.
TEST_F(GameDataTest, ComfortSettingsStartFullReadOldStoresAsFullAndComeBack) {
    GameData* data = GameData::instance();
    EXPECT_EQ(data->getSettingMusicVolume(), 100);
    EXPECT_EQ(data->getSettingSfxVolume(), 100);
    EXPECT_FALSE(data->getSettingReduceMotion());
    EXPECT_EQ(host.value<int>("SettingMusicVolume"), 100);

    // Makes the store look like one from before these settings. The missing keys must read as full
    // volume and full motion, not as 0, which would silence the game.
    for (const char* key : {"SettingMusicVolume", "SettingSfxVolume", "SettingReduceMotion"}) {
        host.values.erase(key);
    }
    data = restart();
    EXPECT_TRUE(data->wasLoadedFromStore());
    EXPECT_EQ(data->getSettingMusicVolume(), 100);
    EXPECT_EQ(data->getSettingSfxVolume(), 100);
    EXPECT_FALSE(data->getSettingReduceMotion());

    // No save() follows, so the restart also shows that each of these setters writes its own
    // change.
    data->setSettingMusicVolume(30);
    data->setSettingSfxVolume(0);
    data->setSettingReduceMotion(true);
    data = restart();
    EXPECT_EQ(data->getSettingMusicVolume(), 30);
    EXPECT_EQ(data->getSettingSfxVolume(), 0);
    EXPECT_TRUE(data->getSettingReduceMotion());

    // Steps are ten apart and a tie goes up: 35 becomes 40, 34 becomes 30. The two int limits
    // check that bringing a value into 0 to 100 does not overflow on the way.
    const struct {
        int stored, read;
    } steps[] = {{35, 40}, {34, 30}, {-20, 0}, {250, 100}, {2147483647, 100}, {-2147483647 - 1, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.stored);
        host.setInt("SettingMusicVolume", s.stored);
        EXPECT_EQ(restart()->getSettingMusicVolume(), s.read);
        // The load and the static function must agree, so a volume read from the store is always
        // one that toVolumeStep() could have given.
        EXPECT_EQ(GameData::toVolumeStep(s.stored), s.read);
    }
}
