// Splash and loading screens: the picture's fade-in, the one switch the splash makes, and what the
// loading screen builds for each screen id.
#include "anim/AnimSprite.h"
#include "app/HostBridge.h"
#include "app/ScreenFlow.h"
#include "app/ScreenLayer.h"
#include "data/GameData.h"
#include "data/MemoryHost.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "screens/LoadingScreen.h"
#include "screens/SplashScreen.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <map>

using namespace engine;

namespace {

// Stands in for the level selection: remembers what it was asked to highlight.
class FakeSelectLevel : public ScreenLayer {
public:
    void setEntryHighlightItem(int mainLevel, int subLevel, int arg) override {
        highlight = {mainLevel, subLevel, arg};
    }
    std::vector<int> highlight;
};

// What the stand-in screens were built with. Lives for the whole program, as the registry does.
struct Built {
    std::map<int, int> count;
    std::map<int, int> lastArg;
    std::map<int, Scene*> lastScene;
    FakeSelectLevel* selectLevel = nullptr;
};
Built& built() {
    static Built b;
    return b;
}

RefPtr<Scene> standIn(int id, int arg) {
    built().count[id]++;
    built().lastArg[id] = arg;
    auto scene = Scene::create();
    if (id == KScreenIdSelectLevel) {
        auto layer = createNode<FakeSelectLevel>();
        built().selectLevel = layer.get();
        scene->addChild(layer, 0, KScreenTagSelectLevel);
    }
    built().lastScene[id] = scene.get();
    return scene;
}

class SplashLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        built() = Built();
        world = std::make_unique<testsupport::TestWorld>();
        HostBridge::setHost(&host);
        SplashScreen::registerScreen();
        // Stand-ins for the screens the loading screen builds; the story screens stay unbuilt.
        for (int id : {KScreenIdMainMenu, KScreenIdSelectLevel, KScreenIdGameLevel, KScreenIdGame}) {
            ScreenFlow::registerScreen(id, [id](int arg) { return standIn(id, arg); });
        }
    }
    void TearDown() override {
        LoadingScreen::setAssetArrival(nullptr);
        world.reset();
        HostBridge::setHost(nullptr);
    }

    Scene* running() const { return Director::getInstance()->getRunningScene(); }
    void runLoading(int id, int arg) {
        world->runScene(LoadingScreen::create(id, arg));
        world->step();
    }

    MemoryHost host;
    std::unique_ptr<testsupport::TestWorld> world;
};

} // namespace

TEST_F(SplashLoadingTest, SplashFadesThePictureInThenGoesToTheMainMenuOnce) {
    auto scene = SplashScreen::scene();
    world->runScene(scene);
    auto* splash = dynamic_cast<SplashScreen*>(scene->getChildByTag(0));
    ASSERT_NE(splash, nullptr);
    AnimSprite* picture = splash->getPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getPosition(), Vec2(240, 400));

    world->advance(0.75);
    EXPECT_EQ(picture->getOpacity(), 0); // white for the first 0.8 s
    world->advance(0.35);
    EXPECT_EQ(picture->getOpacity(), 255);

    world->advance(1.85); // 2.95 s: still on the splash
    EXPECT_EQ(running(), scene.get());
    EXPECT_EQ(splash->getNextScreen(), -1);
    world->advance(0.1);
    EXPECT_EQ(splash->getNextScreen(), KScreenIdMainMenu);
    // 0.2 s fade into the loading screen, 0.5 s on it, then the menu.
    world->advance(0.6);
    EXPECT_EQ(built().count[KScreenIdMainMenu], 0);
    world->advance(0.2);
    EXPECT_EQ(built().count[KScreenIdMainMenu], 1);
    EXPECT_EQ(built().lastArg[KScreenIdMainMenu], 0);
    world->advance(0.5);
    EXPECT_EQ(running(), built().lastScene[KScreenIdMainMenu]);
    // The splash's atlas went with it, and the repeating timer did not switch again.
    EXPECT_FALSE(SpriteFrameCache::getInstance()->isFileLoaded("map_splash_bg.plist"));
    world->advance(3.5);
    EXPECT_EQ(built().count[KScreenIdMainMenu], 1);
}

TEST_F(SplashLoadingTest, OnlyTheSplashsFirstRealRequestLeadsAnywhere) {
    auto scene = SplashScreen::scene();
    world->runScene(scene);
    auto* splash = dynamic_cast<SplashScreen*>(scene->getChildByTag(0));
    world->step();
    splash->gotoScreen(KScreenIdExit); // ignored, and blocks nothing
    EXPECT_EQ(splash->getNextScreen(), -1);
    splash->gotoScreen(KScreenIdSelectLevel, 12345); // the splash always passes 0
    splash->gotoScreen(KScreenIdGame);
    world->advance(4.0); // the timer's tick comes too
    EXPECT_EQ(built().count[KScreenIdSelectLevel], 1);
    EXPECT_EQ(built().lastArg[KScreenIdSelectLevel], 0);
    EXPECT_EQ(built().count[KScreenIdGame], 0);
    EXPECT_EQ(built().count[KScreenIdMainMenu], 0);
}

TEST_F(SplashLoadingTest, LoadingBuildsTheTargetHalfASecondAfterItIsShown) {
    runLoading(KScreenIdMainMenu, 77);
    Scene* loading = running();
    world->advance(0.45);
    EXPECT_EQ(built().count[KScreenIdMainMenu], 0);
    world->advance(0.1);
    EXPECT_EQ(built().count[KScreenIdMainMenu], 1);
    EXPECT_EQ(built().lastArg[KScreenIdMainMenu], 77);
    world->advance(0.3);
    EXPECT_NE(running(), loading);
    EXPECT_EQ(running(), built().lastScene[KScreenIdMainMenu]);
}

TEST_F(SplashLoadingTest, LevelSelectionHighlightsOnlyWhenAFlagAsksForIt) {
    runLoading(KScreenIdSelectLevel, 0);
    world->advance(0.6);
    ASSERT_NE(built().selectLevel, nullptr);
    EXPECT_TRUE(built().selectLevel->highlight.empty());
    EXPECT_FALSE(world->logContains("mainLevel ="));

    const int arg = ScreenFlow::packLevelArg(2, 7, KLevelArgFromGame);
    runLoading(KScreenIdSelectLevel, arg);
    world->advance(0.6);
    EXPECT_EQ(built().selectLevel->highlight, (std::vector<int>{2, 7, arg}));
    EXPECT_TRUE(world->logContains("mainLevel = 2, subLevel = 7"));
}

TEST_F(SplashLoadingTest, GameLevelPicksTheQuestLevelOnlyWithTheSelectFlag) {
    GameData* data = GameData::instance();
    GameLevelInfo* before = data->getQuestLevelInfo(0, 0);
    data->setPlayingLevelInfo(before);

    runLoading(KScreenIdGameLevel, ScreenFlow::packLevelArg(1, 3));
    world->advance(0.6);
    EXPECT_EQ(data->getPlayingLevelInfo(), before);
    EXPECT_EQ(built().count[KScreenIdGame], 1); // built as the game for the playing level

    runLoading(KScreenIdGameLevel, ScreenFlow::packLevelArg(1, 3, KLevelArgSelect));
    world->advance(0.6);
    EXPECT_EQ(data->getPlayingLevelInfo(), data->getQuestLevelInfo(1, 3));
    EXPECT_EQ(built().count[KScreenIdGame], 2);

    // A level that does not exist keeps the playing level rather than stranding the player.
    runLoading(KScreenIdGameLevel, ScreenFlow::packLevelArg(9, 9, KLevelArgSelect));
    world->advance(0.6);
    EXPECT_EQ(data->getPlayingLevelInfo(), data->getQuestLevelInfo(1, 3));
    EXPECT_EQ(built().count[KScreenIdGame], 3);
}

TEST_F(SplashLoadingTest, IdsWithoutAScreenLeaveTheLoadingScreenShowing) {
    for (int id : {0, 9, -1, static_cast<int>(KScreenIdStory2)}) {
        SCOPED_TRACE(id);
        runLoading(id, 0);
        Scene* loading = running();
        world->advance(1.5);
        EXPECT_EQ(running(), loading);
    }
    EXPECT_TRUE(world->logContains("no screen is built for screen id 6"));
}

// A browser still downloading: each target waits for what it needs, with the download's bar, and is
// built as soon as that is in; a target whose files are all there goes on at once.
TEST_F(SplashLoadingTest, LoadingWaitsForTheFilesItsTargetNeedsAndOnlyForThose) {
    float later = 0.4f;
    LoadingScreen::setAssetArrival([&later](int id, int) { return id == KScreenIdGame ? later : 1.0f; });
    runLoading(KScreenIdMainMenu, 0);
    world->advance(0.6);
    EXPECT_EQ(built().count[KScreenIdMainMenu], 1);

    runLoading(KScreenIdGame, 0);
    world->advance(3.0);
    EXPECT_EQ(built().count[KScreenIdGame], 0) << "built before its files were in";
    later = 1.0f;
    world->advance(0.3);
    EXPECT_EQ(built().count[KScreenIdGame], 1);
}
