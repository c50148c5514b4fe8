// The player data store: fresh start, reload, damaged data, progress rules and what gets written.
#include "data/GameData.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/Utils.h"
#include "data/DataTestFixture.h"

using GameDataTest = DataTestFixture;

TEST_F(GameDataTest, FirstStartWritesAFreshStore) {
    GameData* data = GameData::instance();
    EXPECT_FALSE(data->wasLoadedFromStore());
    EXPECT_EQ(host.value<int>("versionCode"), 3);
    EXPECT_EQ(host.value<int>("PlayCount"), 1);
    EXPECT_TRUE(host.value<bool>("SettingMusic"));
    EXPECT_TRUE(host.value<bool>("SettingSfx"));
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
    EXPECT_EQ(data->getFirstQuestLevelOfStatus(1), 0);
    EXPECT_EQ(data->getChallengeLevelInfo(0, 0)->getProfile(), "ChallengeMode1-1");
    EXPECT_EQ(data->getCMChallengeLevelInfo()->getProfile(), "CMChallengeMode1-1");
    EXPECT_EQ(data->getChallengeLevelInfo(0, 1), nullptr);
    // Nothing was there, so there was nothing to keep.
    EXPECT_TRUE(host.damagedCopies.empty());
}

TEST_F(GameDataTest, SaveIsOneBatchInTheStoredOrder) {
    GameData* data = GameData::instance();
    host.writes.clear();
    int before = host.batches;
    data->save();
    EXPECT_EQ(host.batches, before + 1);
    EXPECT_EQ(host.batchDepth, 0);
    ASSERT_EQ(host.writes.size(), 1u + 9u + 40u + 9u);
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
                           "Quest1-1",
                           "Quest1-2"};
    for (size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(host.writes[i].substr(0, host.writes[i].find('=')), order[i]);
    }
    EXPECT_EQ(host.writes[49].substr(0, 10), "Quest4-10=");
    EXPECT_EQ(host.writes[50].substr(0, 11), "PowerItem1=");
    EXPECT_EQ(host.writes[51].substr(0, 11), "PowerItem7=");
}

TEST_F(GameDataTest, SecondStartReadsEverythingBack) {
    GameData* data = GameData::instance();
    data->setSettingShootMode(2);
    data->setActiveChallenge(true);
    data->getQuestLevelInfo(1, 4)->setStatus(2);
    data->getQuestLevelInfo(1, 4)->setBestScore(777);
    data->saveGameLevelInfo(data->getQuestLevelInfo(1, 4));
    data->getPowerItemInfo(3)->setCount(4);
    data->getPowerItemInfo(5)->setCount(2); // revival items never carry over
    data->getPowerItemInfo(6)->setCount(1);
    data->save();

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
    EXPECT_EQ(host.value<std::string>("PowerItem5"), "type=5$$status=0$$count=0$$");
    EXPECT_EQ(restart()->getPlayCount(), 3);
}

TEST_F(GameDataTest, DamagedStoreStartsFreshButIsKept) {
    GameData* data = GameData::instance();
    data->getQuestLevelInfo(0, 3)->setStatus(2);
    data->save();
    struct Damage {
        const char* key;
        MemoryHost::Value value;
        bool erase;
    } damages[] = {
        {"Quest2-5", std::string(), true},
        {"Quest3-1", std::string("mode=0$$status=1$$"), false},
        {"PowerItem4", std::string("type=12$$status=0$$count=1$$"), false},
        {"versionCode", 0, false},
    };
    for (const Damage& d : damages) {
        auto saved = host.values;
        if (d.erase) {
            host.values.erase(d.key);
        } else {
            host.values[d.key] = d.value;
        }
        size_t copies = host.damagedCopies.size();
        data = restart();
        EXPECT_FALSE(data->wasLoadedFromStore()) << d.key;
        ASSERT_EQ(host.damagedCopies.size(), copies + 1) << d.key;
        // The copy holds the progress as it was found.
        EXPECT_TRUE(host.damagedCopies.back().count("Quest1-4")) << d.key;
        EXPECT_TRUE(logged("memory-copy-")) << d.key;
        // Fresh start: exactly forty records, no duplicates, only the first open.
        ASSERT_EQ(data->getQuestLevels().size(), 40u);
        ASSERT_EQ(data->getAllPowerItems().size(), 9u);
        EXPECT_EQ(data->getCompleteQuestLevelCount(), 0);
        EXPECT_EQ(data->getQuestLevelInfo(1, 4)->getProfile(), "QuestMode2-5");
        EXPECT_EQ(host.value<int>("PlayCount"), 1);
        host.values = saved;
        data = restart();
        ASSERT_TRUE(data->wasLoadedFromStore());
    }
}

TEST_F(GameDataTest, ARecordNamingAnotherLevelKeepsItsResultsUnderItsOwnKey) {
    GameData* data = GameData::instance();
    data->getQuestLevelInfo(2, 8)->setStatus(1);
    data->getQuestLevelInfo(2, 8)->setBestScore(4321);
    data->saveGameLevelInfo(data->getQuestLevelInfo(2, 8));
    const std::string named = host.value<std::string>("Quest3-9");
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
    data = restart();
    ASSERT_TRUE(data->wasLoadedFromStore());
    EXPECT_EQ(data->getQuestLevelInfo(0, 1)->getLevelCompleteCount(), 2);
}

TEST_F(GameDataTest, NoHostStartsFreshEveryTime) {
    HostBridge::setHost(nullptr);
    GameData* data = GameData::instance();
    EXPECT_EQ(data->getVersionCode(), 0);
    data->setSettingMusic(false);
    EXPECT_FALSE(data->getSettingMusic());
    data = restart();
    EXPECT_FALSE(data->wasLoadedFromStore());
    EXPECT_TRUE(data->getSettingMusic());
}

TEST_F(GameDataTest, UnlockAndAdvanceRules) {
    GameData* data = GameData::instance();
    data->setCurQuestLevel(0, 9);
    GameLevelInfo* next = data->unlockNextQuestLevel();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next, data->getQuestLevelInfo(1, 0));
    EXPECT_EQ(next->getStatus(), 1);
    EXPECT_TRUE(next->getAndClearJustUnlockFlag());
    EXPECT_FALSE(next->getAndClearJustUnlockFlag());
    // An already open or won level keeps its status and gets no flag.
    next->setStatus(2);
    EXPECT_EQ(data->unlockNextQuestLevel()->getStatus(), 2);
    EXPECT_FALSE(next->getAndClearJustUnlockFlag());
    EXPECT_FALSE(data->isQuestStageLocked(1));
    EXPECT_TRUE(data->isQuestStageLocked(2));

    EXPECT_TRUE(data->advanceQuestLevel());
    EXPECT_EQ(data->getCurQuestLevelMain(), 1);
    EXPECT_EQ(data->getCurQuestLevelSub(), 0);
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
    EXPECT_EQ(data->getCompleteQuestLevelCount(), 11);
    EXPECT_EQ(data->getFirstQuestLevelOfStatus(2), 10);
    EXPECT_EQ(data->getFirstQuestLevelOfStatus(7), -1);
}

TEST_F(GameDataTest, SettersWriteAllSettings) {
    GameData* data = GameData::instance();
    host.writes.clear();
    data->setMusic(false);
    EXPECT_FALSE(data->getSettingMusic());
    EXPECT_FALSE(data->getSettingSfx());
    ASSERT_EQ(host.writes.size(), 9u);
    EXPECT_EQ(host.writes[0], "SettingMusic=false");
    EXPECT_EQ(host.writes[1], "SettingSfx=false");
    EXPECT_EQ(host.writes[8], "versionCode=3");
    host.writes.clear();
    data->increasePlayCount();
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(GameDataTest, ChallengeRecordsNeverOverwriteQuestRecords) {
    GameData* data = GameData::instance();
    std::string quest = host.value<std::string>("Quest1-1");
    GameLevelInfo* challenge = data->getChallengeLevelInfo(0, 0);
    challenge->setStatus(2);
    challenge->setBestRemoveCount(120);
    data->saveGameLevelInfo(challenge);
    data->saveGameLevelInfo(data->getCMChallengeLevelInfo());
    EXPECT_EQ(host.value<std::string>("Quest1-1"), quest);
    EXPECT_EQ(restart()->getQuestLevelInfo(0, 0)->getProfile(), "QuestMode1-1");
}

TEST_F(GameDataTest, AwardItemsAddUpAndAreSavedEachTime) {
    GameData::instance();
    host.writes.clear();
    Utils::saveAwardItems({{3, 2}, {3, 1}, {42, 5}});
    EXPECT_EQ(GameData::instance()->getPowerItemInfo(3)->getCount(), 3);
    EXPECT_EQ(host.writes, (std::vector<std::string>{"PowerItem3=type=3$$status=0$$count=2$$",
                                                     "PowerItem3=type=3$$status=0$$count=3$$"}));
    Utils::saveAwardItems({{3, 2147483647}});
    EXPECT_EQ(GameData::instance()->getPowerItemInfo(3)->getCount(), 2147483647);
}
