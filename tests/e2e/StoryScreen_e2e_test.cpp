// The host opens each story from the level selection through the loading screen; the strip plays, and its
// close button leads back to the level selection with the story's atlas given back.
#include "anim/AnimButton.h"
#include "app/HostBridge.h"
#include "app/ScreenFlow.h"
#include "app/Utils.h"
#include "data/MemoryHost.h"
#include "data/UserRecord.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "screens/LoadingScreen.h"
#include "screens/MainMenuScreen.h"
#include "screens/SelectLevelScreen.h"
#include "screens/SplashScreen.h"
#include "screens/StoryScreen.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace engine;

namespace {

Scene* running() {
    return Director::getInstance()->getRunningScene();
}

StoryScreen* storyOnScreen() {
    if (!running()) {
        return nullptr;
    }
    for (const auto& child : running()->getChildren()) {
        if (auto* story = dynamic_cast<StoryScreen*>(child.get())) {
            return story;
        }
    }
    return nullptr;
}

class StoryFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostBridge::setHost(&host);
        UserRecord::setReportUrl("");
        Utils::resetScreenCachesForTesting();
        world = std::make_unique<testsupport::TestWorld>();
        // As the desktop start-up does.
        SplashScreen::registerScreen();
        MainMenuScreen::registerScreen();
        SelectLevelScreen::registerScreen();
        StoryScreen::registerScreen();
    }
    void TearDown() override {
        world.reset();
        HostBridge::setHost(nullptr);
        Utils::resetScreenCachesForTesting();
    }

    MemoryHost host;
    std::unique_ptr<testsupport::TestWorld> world;
};

TEST_F(StoryFlowTest, TheHostOpensEachStoryAndItsCloseButtonLeadsBackToTheLevelSelection) {
    world->runScene(SelectLevelScreen::scene().get());
    world->advance(1.0);
    const char* firstFrames[] = {"story_begin_01", "story_stage2_01", "story_stage3_01", "story_end_01"};
    for (int story = 1; story <= StoryScreen::kStoryCount; ++story) {
        SCOPED_TRACE(story);
        ASSERT_NE(running()->getChildByTag(KScreenTagSelectLevel), nullptr);
        ScreenFlow::hostSwitchBetweenScreen(KScreenTagSelectLevel, KScreenIdStory1 + story - 1);
        world->advance(0.3);
        auto* loading = dynamic_cast<LoadingScreen*>(running());
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(loading->getTargetId(), KScreenIdStory1 + story - 1);
        world->advance(1.0);

        StoryScreen* screen = storyOnScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getStory(), story);
        // The back key is not the story's way out.
        world->backKey();
        world->advance(8.0);
        EXPECT_EQ(storyOnScreen(), screen);
        for (int k = 1; k <= screen->getPanelCount(); ++k) {
            EXPECT_EQ(screen->getPanel(k)->getOpacity(), 255) << "panel " << k;
        }

        const Rect close = screen->getCloseButton()->getHitRect();
        world->tap(Vec2(close.getMidX(), close.getMidY()));
        world->advance(0.3);
        loading = dynamic_cast<LoadingScreen*>(running());
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(loading->getTargetId(), KScreenIdSelectLevel);
        EXPECT_EQ(SpriteFrameCache::getInstance()->spriteFrameByName(firstFrames[story - 1]), nullptr);
        world->advance(1.5);
    }
    ASSERT_NE(running()->getChildByTag(KScreenTagSelectLevel), nullptr);
    for (const std::string& line : world->logLines()) {
        EXPECT_EQ(line.find("Invalid spriteFrameName"), std::string::npos) << line;
    }
}

} // namespace
