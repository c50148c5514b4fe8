// GameScreenTestFixture — a headless game screen on a small level written in the test, run to its play state.
#pragma once

#include "app/HostBridge.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/GameLevelInfo.h"
#include "data/MemoryHost.h"
#include "data/UserRecord.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "game/GameScreen.h"
#include "game/GameUILayer.h"
#include "jni/GameApp.h"
#include "level/GameLevelProfile.h"
#include "playfield/BubbleGroup.h"
#include "playfield/BumperGroup.h"
#include "playfield/Cannon.h"
#include "playfield/GridBubble.h"
#include "playfield/NextBubble.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A level of plain rows: `rows` is the group's bubble lines (11 columns, odd rows shifted).
inline std::string makeLevel(const std::string& rows, const std::string& extra = "", int target = 0,
                             int condition = 0, int shots = 20, const std::string& order = "") {
    int rowCount = 0;
    for (char c : rows) {
        rowCount += c == '\n' ? 1 : 0;
    }
    std::string text =
        "Mode=0\nTarget=" + std::to_string(target) + "|" + std::to_string(condition) +
        "\nScoreScale=1000|2000|3000\nCompleteAwardRepeat=1|0.5\nShootBubbleCount=" + std::to_string(shots) +
        "\n";
    if (!order.empty()) {
        text += "ShootBubbleOrder=" + order + "\n";
    }
    text += extra;
    text +=
        "TotalGroup=1\nGroupID=1\nGroupRow=" + std::to_string(rowCount) +
        "\nGroupCol=11\nGroupAlign=false\nGroupRandomMode=0\nGroupRandomColorMapping=false\nGroupBubbles=\n" +
        rows;
    return text;
}

class GameScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostBridge::setHost(&host);
        UserRecord::setReportUrl("");
        world = std::make_unique<testsupport::TestWorld>(480, 800, 480.0f, 800.0f);
        Utils::resetScreenCachesForTesting();
        // The player data seeds the random numbers from the clock when it is first made; make it first,
        // then seed, so every run plays the same game.
        GameData::instance();
        srand48(7);
    }

    void TearDown() override {
        screen = nullptr;
        scene = nullptr;
        world.reset();
        GameScreen::setLevelTextOverride("");
        UserRecord::setReportUrl("");
        HostBridge::setHost(nullptr);
    }

    // Plays in a window of frameW x frameH pixels, on the design size the game picks for that shape.
    // Call before build().
    void useWindow(int frameW, int frameH) {
        screen = nullptr;
        scene = nullptr;
        world.reset();
        world = std::make_unique<testsupport::TestWorld>(frameW, frameH);
        GameApp::setDesignResolutionForFrame(engine::Director::getInstance());
        Utils::resetScreenCachesForTesting();
        GameData::instance();
        srand48(7);
    }

    // Builds the screen on `level`, playing quest record 1-1 (so wins are recorded there).
    void build(const std::string& level) {
        buildPlaying(level, GameData::instance()->getQuestLevelInfo(0, 0));
    }

    // Builds the screen on `level` with `playing` as the playing record (a challenge's, say).
    void buildPlaying(const std::string& level, GameLevelInfo* playing) {
        GameScreen::setLevelTextOverride(level);
        record = playing;
        ASSERT_NE(record, nullptr);
        GameData::instance()->setPlayingLevelInfo(record);
        scene = GameScreen::scene();
        ASSERT_TRUE(scene);
        screen = dynamic_cast<GameScreen*>(scene->getChildByTag(3));
        ASSERT_NE(screen, nullptr);
        world->runScene(scene.get());
    }

    // Dismisses the level notice as a player would and waits for play to begin.
    void enterPlay() {
        for (int i = 0; i < 100 && screen->getStatus() != (KGameStatusPlay | KGameStatusPlayBegin); ++i) {
            world->advance(0.1);
            if (i % 5 == 4 && scene->getChildByTag(KGameTagPopupLevelNotice)) {
                world->tap(engine::Vec2(240, 400), 5);
            }
        }
        ASSERT_EQ(screen->getStatus(), KGameStatusPlay | KGameStatusPlayBegin);
        // The cannon's reload after the ready status.
        world->advance(1.0);
    }

    void buildAndPlay(const std::string& level) {
        build(level);
        enterPlay();
    }

    GridBubble* cell(int x, int y) const { return screen->getBubbleGroup()->getBubble(x, y); }
    static Cell at(int x, int y) { return {x, y}; }

    MemoryHost host;
    std::unique_ptr<testsupport::TestWorld> world;
    engine::RefPtr<engine::Scene> scene;
    GameScreen* screen = nullptr;
    GameLevelInfo* record = nullptr;
};
