// The host opens each story from the level selection through the loading screen; the strip plays, and its
// close button leads back to the level selection with the story's atlas given back. With the story cue on,
// the due story is told once over the settled level selection, and waits for what must not be interrupted.
#include "anim/AnimButton.h"
#include "app/HostBridge.h"
#include "app/ScreenFlow.h"
#include "app/StoryProgress.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/MemoryHost.h"
#include "data/UserRecord.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "popups/PopupMessageBox.h"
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

// Looked up afresh at each call, because every screen change replaces the running scene and a kept
// pointer would go stale.
Scene* running() {
    return testsupport::runningScene();
}

// Null while another screen is up, the loading screen included, so the tests use it both to find
// the story and to show that none has opened.
StoryScreen* storyOnScreen() {
    return testsupport::layerOnScreen<StoryScreen>();
}

SelectLevelScreen* selectOnScreen() {
    return testsupport::layerOnScreen<SelectLevelScreen>();
}

// A store that can fail to answer.
class FlakyHost : public MemoryHost {
public:
    // Reading the failure does not clear this flag: the store keeps failing until a test sets it
    // back to false.
    bool failing = false;
    bool takeReadFailure() override { return failing; }
};

// Sets a quest record as the player's progress would leave it (stage, level counted from 0).
void openLevel(int stage, int level, int status = 1) {
    GameData* data = GameData::instance();
    // Changes the record in place and then saves it. Both numbers count from 0, so openLevel(2, 0)
    // opens the first level of the third stage.
    GameLevelInfo* record = data->getQuestLevelInfo(stage, level);
    record->setStatus(status);
    data->saveGameLevelInfo(record);
}

class StoryFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host goes in first, so whatever the world and the screens read or save lands in this
        // test's own memory store.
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
        // The story cue is a process-wide switch. Left on, it would start stories by itself in the
        // next test that shows the level selection.
        StoryProgress::enable(false);
        // The world goes while its host is still in place; the game data is dropped next, and only
        // then is the host taken away.
        world.reset();
        GameData::resetForTesting();
        HostBridge::setHost(nullptr);
        Utils::resetScreenCachesForTesting();
    }

    FlakyHost host;
    std::unique_ptr<testsupport::TestWorld> world;
};

TEST_F(StoryFlowTest, TheHostOpensEachStoryAndItsCloseButtonLeadsBackToTheLevelSelection) {
    world->runScene(SelectLevelScreen::scene().get());
    world->advance(1.0);
    const char* firstFrames[] = {"story_begin_01", "story_stage2_01", "story_stage3_01", "story_end_01"};
    for (int story = 1; story <= StoryScreen::kStoryCount; ++story) {
        SCOPED_TRACE(story);
        ASSERT_NE(running()->getChildByTag(KScreenTagSelectLevel), nullptr);
        // The four story ids follow one another, so story 3 is KScreenIdStory1 + 2, and its first
        // frame is firstFrames[2].
        ScreenFlow::hostSwitchBetweenScreen(KScreenTagSelectLevel, KScreenIdStory1 + story - 1);
        // Long enough to reach the loading screen but not to pass through it, so its target can be
        // read before the story replaces it.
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
        // One wait serves two checks: the back key had time to act and did not, and every panel
        // had time to fade in fully.
        world->advance(8.0);
        EXPECT_EQ(storyOnScreen(), screen);
        // Panels are numbered from 1, so the last one is getPanelCount() itself.
        for (int k = 1; k <= screen->getPanelCount(); ++k) {
            EXPECT_EQ(screen->getPanel(k)->getOpacity(), 255) << "panel " << k;
        }

        const Rect close = screen->getCloseButton()->getHitRect();
        world->tap(Vec2(close.getMidX(), close.getMidY()));
        world->advance(0.3);
        loading = dynamic_cast<LoadingScreen*>(running());
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(loading->getTargetId(), KScreenIdSelectLevel);
        // Checked while the loading screen is still up: the story's frames must be gone by then,
        // before the level selection arrives.
        EXPECT_EQ(SpriteFrameCache::getInstance()->spriteFrameByName(firstFrames[story - 1]), nullptr);
        world->advance(1.5);
    }
    ASSERT_NE(running()->getChildByTag(KScreenTagSelectLevel), nullptr);
    for (const std::string& line : world->logLines()) {
        EXPECT_EQ(line.find("Invalid spriteFrameName"), std::string::npos) << line;
    }
}

class StoryCueTest : public StoryFlowTest {
protected:
    void SetUp() override {
        StoryFlowTest::SetUp();
        // Switched on only after the base set-up; the base TearDown switches it off again.
        StoryProgress::enable(true);
    }
    // The level selection as the loading screen builds it, on screen after its fade.
    void showLevelSelection() {
        world->runScene(ScreenFlow::createScene(KScreenIdSelectLevel, 0).get());
        world->advance(0.1);
        // A fatal failure here leaves only this helper, and the calling test carries on after it.
        ASSERT_NE(selectOnScreen(), nullptr);
    }
};

TEST_F(StoryCueTest, TheOpeningIsToldOnceOverTheSettledLevelSelectionAndClosesToItsStage) {
    showLevelSelection();
    // The level selection is seen first, for a moment.
    world->advance(StoryProgress::kSettleSeconds - 0.3);
    // With the 0.1 s spent in showLevelSelection(), this is 0.2 s before the settling time ends;
    // the next 0.6 s ends 0.4 s past it, while the loading screen is up.
    EXPECT_NE(selectOnScreen(), nullptr);
    EXPECT_FALSE(host.has("storySeen1"));
    world->advance(0.6);
    auto* loading = dynamic_cast<LoadingScreen*>(running());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getTargetId(), KScreenIdStory1);
    // The mark is stored before the story is on screen, so a player who quits during loading is
    // not told it again.
    EXPECT_TRUE(host.value<bool>("storySeen1"));
    world->advance(1.5);
    StoryScreen* story = storyOnScreen();
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->getStory(), 1);
    // The story carries its way back with it: stage 0, level 0, opened as a level selection.
    EXPECT_EQ(story->getReturnArg(), ScreenFlow::packLevelArg(0, 0, KLevelArgSelect));

    world->advance(6.0);
    story->clickItem(StoryScreen::KButtonClose);
    world->advance(1.5);
    ASSERT_NE(selectOnScreen(), nullptr);
    // Told once: the level selection now stays.
    world->advance(5.0);
    EXPECT_NE(selectOnScreen(), nullptr);
    // -1 means that no change of screen is pending, so the story is not about to start again
    // either.
    EXPECT_EQ(selectOnScreen()->getNextScreen(), -1);
}

TEST_F(StoryCueTest, AStageStoryComesBackToTheStageItOpened) {
    openLevel(2, 0);
    // With story 1 already told and stage 2 open, stories 2 and 3 are both untold; the later one
    // must win.
    StoryProgress::markSeen(1);
    showLevelSelection();
    // Covers the settling time, the loading screen and the story's arrival in one step.
    world->advance(StoryProgress::kSettleSeconds + 2.0);
    StoryScreen* story = storyOnScreen();
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->getStory(), 3);
    EXPECT_TRUE(StoryProgress::isSeen(2)); // passed over: the player is further on
    story->clickItem(StoryScreen::KButtonClose);
    world->advance(1.5);
    ASSERT_NE(selectOnScreen(), nullptr);
    EXPECT_EQ(selectOnScreen()->getMode(), SelectLevelScreen::KModeStage);
    EXPECT_EQ(selectOnScreen()->getCurStage(), 2);
}

TEST_F(StoryCueTest, AStoryWaitsForAnOpenQuestionAndForAStoreThatCannotAnswer) {
    showLevelSelection();
    world->backKey(); // the quit question
    // Well past the settling time, so only the open question can be holding the story back.
    world->advance(StoryProgress::kSettleSeconds + 1.0);
    EXPECT_NE(selectOnScreen(), nullptr);
    EXPECT_FALSE(host.has("storySeen1"));

    // Set before the question closes, so that the first look at the store after that already
    // fails.
    host.failing = true;
    auto* box = dynamic_cast<PopupMessageBox*>(running()->getChildByTag(PopupMessageBox::kTag));
    ASSERT_NE(box, nullptr);
    box->clickItem(PopupMessageBox::kButtonCancel);
    world->advance(2.0);
    ASSERT_NE(selectOnScreen(), nullptr) << "a failed read must not be taken for a story never told";
    EXPECT_EQ(selectOnScreen()->getNextScreen(), -1);

    host.failing = false;
    // Just over one retry interval after the store recovers, the story must have been marked and
    // started without any action by the player.
    world->advance(StoryProgress::kRetrySeconds + 0.1);
    EXPECT_TRUE(host.has("storySeen1"));
    world->advance(1.5);
    ASSERT_NE(storyOnScreen(), nullptr);
}

TEST_F(StoryCueTest, APlayerWhoLeavesFirstIsToldOnTheNextVisit) {
    showLevelSelection();
    selectOnScreen()->gotoScreen(KScreenIdMainMenu);
    // Runs past the moment the story would have started, to show that the wait ended with the
    // level selection.
    world->advance(StoryProgress::kSettleSeconds + 1.0);
    EXPECT_FALSE(host.has("storySeen1"));
    EXPECT_EQ(storyOnScreen(), nullptr);
    // Leaving early neither marks nor skips the story: it is still due.
    EXPECT_EQ(StoryProgress::dueStory(), 1);
}

} // namespace
