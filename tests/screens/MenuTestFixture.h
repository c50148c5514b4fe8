// MenuTestFixture — a headless world with a memory host and the menus registered, plus progress helpers.
#pragma once

#include "anim/AnimButton.h"
#include "app/HostBridge.h"
#include "app/ScreenFlow.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/GameLevelInfo.h"
#include "data/MemoryHost.h"
#include "data/UserRecord.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "jni/GameApp.h"
#include "popups/PopupMessageBox.h"
#include "screens/LoadingScreen.h"
#include "screens/MainMenuScreen.h"
#include "screens/SelectLevelScreen.h"
#include "screens/SplashScreen.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { makeWorld(480, 800, 480, 800); }
    void TearDown() override {
        world.reset();
        HostBridge::setHost(nullptr);
        Utils::resetScreenCachesForTesting();
    }

    // A frame of fw x fh pixels showing a design of dw x dh units.
    void makeWorld(int fw, int fh, float dw, float dh) {
        world.reset();
        HostBridge::setHost(&host);
        UserRecord::setReportUrl(""); // no usage reports leave a test
        Utils::resetScreenCachesForTesting();
        world = std::make_unique<testsupport::TestWorld>(fw, fh, dw, dh);
        SplashScreen::registerScreen(); // every switch passes through the loading screen
        MainMenuScreen::registerScreen();
        SelectLevelScreen::registerScreen();
    }
    // A frame of fw x fh pixels showing the design the game picks for it.
    void makeWorldForFrame(int fw, int fh) {
        makeWorld(fw, fh, 480, 800);
        GameApp::setDesignResolutionForFrame(engine::Director::getInstance());
    }

    // Every level before (stage, level) won with `rank` stars, that one open and the rest locked.
    static void progressTo(int stage, int level, int rank = 3, bool justUnlocked = false) {
        GameData* data = GameData::instance();
        const int upTo = stage * 10 + level;
        for (int i = 0; i < GameData::kQuestLevelCount; ++i) {
            GameLevelInfo* record = data->getQuestLevelInfo(i / 10, i % 10);
            record->reset();
            if (i < upTo) {
                record->setStatus(2);
                record->setBestRank(rank);
                record->setBestScore(1000 + i);
            } else if (i == upTo) {
                record->setStatus(1);
                record->setJustUnlockFlag(justUnlocked);
            }
        }
        data->setCurQuestLevel(stage, level);
    }

    engine::Scene* running() const { return engine::Director::getInstance()->getRunningScene(); }
    LoadingScreen* loading() const { return dynamic_cast<LoadingScreen*>(running()); }
    PopupMessageBox* messageBox() const {
        return running() ? dynamic_cast<PopupMessageBox*>(running()->getChildByTag(PopupMessageBox::kTag))
                         : nullptr;
    }
    static engine::Vec2 centreOf(const AnimButton* button) {
        const engine::Rect r = button->getHitRect();
        return engine::Vec2(r.getMidX(), r.getMidY());
    }
    void tapButton(const AnimButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_GT(button->getHitRect().size.width, 0) << "button " << button->getId() << " cannot be hit";
        world->tap(centreOf(button));
    }
    // Answers the message box on show with OK or Cancel.
    void answerBox(bool ok) {
        PopupMessageBox* box = messageBox();
        ASSERT_NE(box, nullptr);
        world->advance(0.5);
        tapButton(box->getButtonById(ok ? PopupMessageBox::kButtonOk : PopupMessageBox::kButtonCancel));
        world->advance(0.5);
    }
    int missingFrameLines() const {
        int n = 0;
        for (const std::string& line : world->logLines()) {
            n += line.find("Invalid spriteFrameName") != std::string::npos ? 1 : 0;
        }
        return n;
    }
    // Where the pictures of the menus go, for looking at them.
    static std::string shotPath(const std::string& name) {
        const std::string dir = std::string(FIZZLARK_BINARY_DIR) + "/screenshots/menus";
        std::filesystem::create_directories(dir);
        return dir + "/" + name + ".png";
    }

    MemoryHost host;
    std::unique_ptr<testsupport::TestWorld> world;
};
