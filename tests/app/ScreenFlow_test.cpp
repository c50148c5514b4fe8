// Screen profiles, the design size, screen geometry, the one-switch-per-screen rule, and the
// application's launch, surface re-creation and return from the background.
#include "app/ScreenFlow.h"
#include "app/ScreenLayer.h"
#include "app/ScreenRatio.h"
#include "app/Utils.h"
#include "data/DataTestFixture.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "jni/GameApp.h"
#include "jni/NativeEntryPoints.h"
#include "screens/SplashScreen.h"
#include "support/TestWorld.h"

#include <memory>

#include <gtest/gtest.h>

using engine::Size;

TEST(ScreenProfile, AspectThresholdsPickTheProfile) {
    struct Case {
        Size frame;
        int profile;
    };
    const Case cases[] = {
        {{720, 1280}, KScreenRatioProfile10v17},
        {{768, 1024}, KScreenRatioProfile3v4},
        {{480, 800}, KScreenRatioProfile10v16},
        {{640, 960}, KScreenRatioProfile2v3},
        {{1280, 720}, KScreenRatioProfile3v4},              // landscape
        {{0.6333333253860474f, 1}, KScreenRatioProfile2v3}, // exactly on a threshold: "at least"
        {{0.63333f, 1}, KScreenRatioProfile10v16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utils::calScreenRatioProfile(c.frame), c.profile) << c.frame.width << "x" << c.frame.height;
    }
}

// Within the profiles' shapes the design grows to cover the frame (some may fall outside it); a phone
// taller than 10:17 keeps the profile's width and shows all of its height; a frame wider than 3:4 shows
// the whole 3:4 design with a border beside it.
TEST(ScreenProfile, EachFrameShapeGetsADesignThatShows) {
    struct Case {
        int w, h;
        float designW, designH;
        bool allShows;
        engine::Rect picture; // where the design lands in the frame, pixels from the top left
    };
    const Case cases[] = {
        {720, 1280, 480.37f, 854.67f, false, {0, 0, 720, 1280}},
        {620, 1000, 496, 826.67f, false, {0, 0, 620, 1000}},
        {480, 800, 480, 800, true, {0, 0, 480, 800}},
        {640, 960, 480, 720, true, {0, 0, 640, 960}},
        {768, 1024, 768, 1024, true, {0, 0, 768, 1024}},
        {480, 854, 480, 854, true, {0, 0, 480, 854}},
        {720, 1600, 480, 1066.67f, true, {0, 0, 720, 1600}},   // 20:9
        {1080, 2400, 480, 1066.67f, true, {0, 0, 1080, 2400}}, // 20:9
        {1080, 2340, 480, 1040, true, {0, 0, 1080, 2340}},     // 19.5:9
        {1080, 2520, 480, 1120, true, {0, 0, 1080, 2520}},     // 21:9
        {800, 1000, 768, 1024, true, {25, 0, 750, 1000}},      // 4:5
        {1768, 2208, 768, 1024, true, {56, 0, 1656, 2208}},    // a foldable's inner screen
        {1280, 720, 768, 1024, true, {370, 0, 540, 720}},      // landscape
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        testsupport::TestWorld world(c.w, c.h);
        engine::Director* d = engine::Director::getInstance();
        GameApp::setDesignResolutionForFrame(d);
        const Size design = d->getWinSize();
        EXPECT_NEAR(design.width, c.designW, 0.01);
        EXPECT_NEAR(design.height, c.designH, 0.01);
        const Size frame(static_cast<float>(c.w), static_cast<float>(c.h));
        const Size sized = GameApp::designSizeForFrame(frame, Utils::calScreenRatioProfile(frame));
        EXPECT_FLOAT_EQ(sized.width, design.width);
        EXPECT_FLOAT_EQ(sized.height, design.height);
        if (c.allShows) {
            EXPECT_NEAR(d->getVisibleSize().width, design.width, 0.01);
            EXPECT_NEAR(d->getVisibleSize().height, design.height, 0.01);
        }
        EXPECT_EQ(d->getViewportInPixels(), c.picture);
    }
}

TEST(ScreenProfile, HeightRatioAndTallScreens) {
    struct Case {
        float w, h, ratio;
        bool beyond23;
    };
    const Case cases[] = {
        {480, 720, 0, false}, {480, 854, 1, true}, {640, 1136, 1, true}, {480, 800, 0.6061f, true}};
    for (const Case& c : cases) {
        testsupport::TestWorld world(static_cast<int>(c.w), static_cast<int>(c.h), c.w, c.h);
        Utils::resetScreenCachesForTesting();
        EXPECT_NEAR(Utils::getScreenHeightRatio(), c.ratio, 1e-3) << c.w << "x" << c.h;
        EXPECT_EQ(Utils::isScreenRatioBeyond23(), c.beyond23);
        EXPECT_FLOAT_EQ(Utils::getAdaptFontScale(1), c.w / 480);
        Utils::resetScreenCachesForTesting();
    }
}

namespace {
class CountingScreen : public ScreenLayer {
public:
    int exits = 0;

protected:
    void onExitRequested() override { ++exits; }
};
} // namespace

// A world whose main menu counts how often it is built, running one counting screen.
class ScreenSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        ScreenFlow::registerScreen(KScreenIdMainMenu, [this](int) {
            ++built;
            return engine::Scene::create();
        });
    }
    void TearDown() override { ScreenFlow::registerScreen(KScreenIdMainMenu, nullptr); }
    // Runs a new scene holding a counting screen under the tag.
    engine::RefPtr<CountingScreen> runScreen(int tag) {
        scene = engine::Scene::create();
        auto layer = engine::createNode<CountingScreen>();
        scene->addChild(layer, 0, tag);
        world.runScene(scene);
        return layer;
    }

    testsupport::TestWorld world;
    engine::RefPtr<engine::Scene> scene;
    int built = 0;
};

TEST_F(ScreenSwitch, OnlyTheFirstRequestOfAScreenCounts) {
    auto layer = runScreen(KScreenTagMainMenu);
    layer->gotoScreen(KScreenIdMainMenu, 0);
    layer->gotoScreen(KScreenIdSelectLevel, 0);
    world.advance(1.0);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(layer->getNextScreen(), KScreenIdMainMenu);

    // -1 blocks every later switch without leaving.
    auto scene2 = engine::Scene::create();
    auto layer2 = engine::createNode<CountingScreen>();
    scene2->addChild(layer2, 0, KScreenTagGame);
    engine::Director::getInstance()->replaceScene(scene2);
    world.step(1);
    layer2->gotoScreen(KScreenIdExit, 0);
    layer2->gotoScreen(KScreenIdMainMenu, 0);
    world.advance(1.0);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(layer2->exits, 1);

    // The host's main-menu switch with anything but -1 does nothing.
    ScreenFlow::hostSwitchBetweenScreen(KScreenTagMainMenu, 2);
    world.advance(0.5);
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
}

TEST_F(ScreenSwitch, AnIdThatIsNoScreenIsRefusedAndTheScreenStaysUsable) {
    auto game = runScreen(KScreenTagGame);
    for (int id : {9, 0, -2, 0x7fffffff}) {
        nativeSwitchBetweenScreen(KScreenTagGame, id);
        EXPECT_TRUE(world.logContains("screen id " + std::to_string(id) + " is no screen")) << id;
    }
    world.advance(1.0);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene.get());
    EXPECT_EQ(game->getNextScreen(), -1);
    EXPECT_EQ(built, 0);
    // The next real request still goes through.
    nativeSwitchBetweenScreen(KScreenTagGame, KScreenIdMainMenu);
    world.advance(1.0);
    EXPECT_EQ(built, 1);
    EXPECT_NE(engine::Director::getInstance()->getRunningScene(), scene.get());
}

namespace {
// Stands in for the main menu: its command 15 puts the daily login award popup (tag 108) on the scene.
class FakeMainMenu : public ScreenLayer {
public:
    void runMenuCommand(int command) override {
        commands.push_back(command);
        if (command == 15 && getParent()) {
            getParent()->addChild(engine::Node::create(), 0, 108);
        }
    }
    std::vector<int> commands;
};

class AppLifecycleTest : public DataTestFixture {
protected:
    void SetUp() override {
        DataTestFixture::SetUp();
        world = std::make_unique<testsupport::TestWorld>(720, 1280, 480, 854);
    }
    void TearDown() override {
        nativeShutdown();
        world.reset();
        DataTestFixture::TearDown();
    }
    std::unique_ptr<testsupport::TestWorld> world;
};
} // namespace

TEST_F(AppLifecycleTest, LaunchSetsUpTheScreenThenARecreatedSurfaceKeepsTheScene) {
    SplashScreen::registerScreen();
    nativeRendererInit(720, 1280);
    engine::Director* director = engine::Director::getInstance();
    EXPECT_TRUE(world->logContains("KScreenRatioProfile10v17"));
    EXPECT_NEAR(director->getWinSize().width, 480.37, 0.01);
    EXPECT_NEAR(director->getWinSize().height, 854.67, 0.01);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(engine::Texture::getDefaultPixelFormat(), engine::PixelFormat::RGBA4444);
    engine::Scene* first = director->getRunningScene();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<SplashScreen*>(first->getChildByTag(0)), nullptr);

    // Back from the front with a new surface: listeners hear of it, the game stays where it was.
    int told = 0;
    engine::NotificationCenter::getInstance()->addObserver(&told, "event_come_to_foreground",
                                                           [&told](engine::Ref*) { ++told; });
    nativeRendererInit(720, 1280);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(director->getRunningScene(), first);
    engine::NotificationCenter::getInstance()->removeAllObservers(&told);
}

TEST_F(AppLifecycleTest, ForegroundLogsInFirstThenOffersTheLoginAwardOnce) {
    GameData* data = GameData::instance();
    // Yesterday's award was taken: only today's login makes a new one due.
    UserRecord::instance()->setDayAndYear(99, 114);
    data->setAlreadyGotLoginAward(true);

    auto scene = engine::Scene::create();
    auto menu = engine::createNode<FakeMainMenu>();
    scene->addChild(menu, 0, KScreenTagMainMenu);
    world->runScene(scene);
    GameApp app;
    engine::Director* director = engine::Director::getInstance();

    app.applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_EQ(UserRecord::instance()->getStoredDay(), 100);
    EXPECT_EQ(menu->commands, std::vector<int>{15});

    // Already showing: no second popup.
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_EQ(menu->commands, std::vector<int>{15});

    // Taken: nothing more once the popup has gone.
    scene->removeChildByTag(108);
    data->setAlreadyGotLoginAward(true);
    app.applicationWillEnterForeground();
    EXPECT_EQ(menu->commands, std::vector<int>{15});
}

namespace {
// Remembers which host requests reached it.
class RequestScreen : public ScreenLayer {
public:
    bool startChallengeQuest() override {
        ++challenges;
        return true;
    }
    void switchBetweenScreen(int direct) override { directs.push_back(direct); }
    int challenges = 0;
    std::vector<int> directs;
};
} // namespace

TEST(HostRequests, EachRequestFindsItsScreenByTag) {
    testsupport::TestWorld world;
    auto scene = engine::Scene::create();
    auto menu = engine::createNode<RequestScreen>();
    scene->addChild(menu, 0, KScreenTagMainMenu);
    world.runScene(scene);

    // The main menu starts the challenge only while no game layer is on the scene.
    Utils::startChallengeQuest();
    EXPECT_EQ(menu->challenges, 1);
    EXPECT_TRUE(world.logContains("mainScreen startChallengeQuest"));
    auto game = engine::createNode<RequestScreen>();
    scene->addChild(game, 0, KScreenTagGame);
    Utils::startChallengeQuest();
    EXPECT_EQ(game->challenges, 1);
    EXPECT_EQ(menu->challenges, 1);
    EXPECT_TRUE(world.logContains("gameScreen startChallengeQuest"));
    // A tag-3 child that is no game screen stops the request too.
    scene->removeChild(game);
    scene->addChild(engine::Node::create(), 0, KScreenTagGame);
    Utils::startChallengeQuest();
    EXPECT_EQ(menu->challenges, 1);

    // The level selection's and the game's requests go to their layers; without one nothing happens.
    nativeSwitchBetweenScreen(KScreenTagSelectLevel, 3);
    auto select = engine::createNode<RequestScreen>();
    scene->addChild(select, 0, KScreenTagSelectLevel);
    nativeSwitchBetweenScreen(KScreenTagSelectLevel, 5);
    nativeSwitchBetweenScreen(7, 1);
    EXPECT_EQ(select->directs, std::vector<int>{5});
    EXPECT_TRUE(menu->directs.empty());
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
}
