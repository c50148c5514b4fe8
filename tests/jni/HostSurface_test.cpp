// The host's surface: the frame clock at the fixed step, touches in surface pixels (also on a later,
// letterboxed surface), background and foreground, the back key, bad sizes and the pixel read.
#include "jni/HostSurface.h"

#include "data/DataTestFixture.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "jni/GameApp.h"
#include "jni/NativeEntryPoints.h"
#include "support/TestWorld.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Takes every touch and the back key, and remembers them in design units.
class RecordingLayer : public engine::Layer {
public:
    bool init() override {
        if (!Layer::init()) {
            return false;
        }
        setTouchEnabled(true);
        setKeypadEnabled(true);
        return true;
    }
    bool onTouchBegan(engine::Touch* t) override {
        seen.push_back("began " + where(t));
        return true;
    }
    void onTouchMoved(engine::Touch* t) override { seen.push_back("moved " + where(t)); }
    void onTouchEnded(engine::Touch* t) override { seen.push_back("ended " + where(t)); }
    void onTouchCancelled(engine::Touch* t) override { seen.push_back("cancelled " + where(t)); }
    void onKeyBackClicked() override { seen.push_back("back"); }

    std::vector<std::string> seen;

private:
    static std::string where(engine::Touch* t) {
        char text[64];
        std::snprintf(text, sizeof text, "%d %.0f,%.0f", t->getId(), t->getLocation().x, t->getLocation().y);
        return text;
    }
};

class HostSurfaceTest : public DataTestFixture {
protected:
    void SetUp() override {
        DataTestFixture::SetUp();
        world = std::make_unique<testsupport::TestWorld>();
        GameApp::setFirstSceneOverride([this]() -> engine::RefPtr<engine::Scene> {
            auto scene = engine::Scene::create();
            auto layer = engine::createNode<RecordingLayer>();
            recorder = layer.get();
            scene->addChild(layer);
            return scene;
        });
        surface = HostSurface::instance();
        ASSERT_TRUE(surface->surfaceChanged(480, 800));
        ASSERT_NE(recorder, nullptr);
    }
    void TearDown() override {
        HostSurface::resetForTesting();
        nativeShutdown();
        GameApp::setFirstSceneOverride(nullptr);
        world.reset();
        DataTestFixture::TearDown();
    }
    static std::uint64_t frames() { return engine::Director::getInstance()->getTotalFrames(); }
    // The app started afresh on a first surface of w x h pixels.
    void restartOn(int w, int h) {
        HostSurface::resetForTesting();
        nativeShutdown();
        recorder = nullptr;
        world.reset();
        world = std::make_unique<testsupport::TestWorld>();
        surface = HostSurface::instance();
        ASSERT_TRUE(surface->surfaceChanged(w, h));
        ASSERT_NE(recorder, nullptr);
    }

    std::unique_ptr<testsupport::TestWorld> world;
    HostSurface* surface = nullptr;
    RecordingLayer* recorder = nullptr;
};

} // namespace

TEST_F(HostSurfaceTest, FramesAdvanceByElapsedTimeAtTheFixedStepAndNeverCatchUpTimeAway) {
    struct Frame {
        double now;
        std::uint64_t steps;
    };
    const Frame timeline[] = {
        {100.0, 1},         // the first frame is one step, whatever the clock says
        {100.0 + 0.05, 3},  // 50 ms: three steps of 1/60 s
        {100.0 + 0.055, 0}, // 5 ms: not a whole step yet
        {100.0 + 0.07, 1},  // with the 5 ms before, a whole step
        {99.0, 0},          // a clock that went backwards advances nothing
        {99.0 + 10.0, 4},   // a long stall is not replayed: a few steps at most
    };
    for (const Frame& f : timeline) {
        const std::uint64_t before = frames();
        EXPECT_TRUE(surface->frame(f.now));
        EXPECT_EQ(frames() - before, f.steps) << "frame at " << f.now;
    }

    // In the background no frame advances; back in front the first frame is one step (and what was left
    // of a step before), not the time away.
    surface->enterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    std::uint64_t before = frames();
    surface->frame(200.0);
    EXPECT_EQ(surface->advance(10), 0);
    EXPECT_EQ(frames(), before);
    surface->enterForeground();
    surface->frame(500.0);
    EXPECT_GE(frames() - before, 1u);
    EXPECT_LE(frames() - before, 2u);
    EXPECT_EQ(surface->advance(10), 10);

    // Once the game has ended the host is told to finish.
    engine::Director::getInstance()->end();
    EXPECT_FALSE(surface->frame(501.0));
}

TEST_F(HostSurfaceTest, TouchesArriveInDesignUnitsAlsoOnALaterLetterboxedSurface) {
    // 480 x 800 is the design exactly: pixel rows count down from the top, design units up from the bottom.
    surface->touchBegan(0, 100, 700);
    surface->touchMoved(0, 120, 650);
    surface->touchEnded(0, 120, 650);
    surface->touchBegan(3, 10, 10);
    surface->touchCancelled(3, 10, 10);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    surface->touchBegan(1, nan, 5);
    surface->touchBegan(2, 5, std::numeric_limits<float>::infinity());
    EXPECT_EQ(recorder->seen,
              (std::vector<std::string>{"began 0 100,100", "moved 0 120,150", "ended 0 120,150",
                                        "began 3 10,790", "cancelled 3 10,790"}));

    // A wider surface later (the phone turned): the whole design shows, centred, at the same scale.
    recorder->seen.clear();
    ASSERT_TRUE(surface->surfaceChanged(960, 800));
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getWinSize().width, 480);
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getWinSize().height, 800);
    surface->touchBegan(0, 480, 400);
    surface->touchEnded(0, 240, 0);
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"began 0 240,400", "ended 0 0,800"}));
    // And a taller, narrower one: half the scale, bars above and below.
    recorder->seen.clear();
    ASSERT_TRUE(surface->surfaceChanged(240, 800));
    surface->touchBegan(0, 120, 400);
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"began 0 240,400"}));
}

// A first surface wider than 3:4 (a foldable's inner screen) shows the whole 3:4 design with a border
// beside it, and touches land on it; a 20:9 one is all design.
TEST_F(HostSurfaceTest, AFirstSurfaceOfAnyShapeShowsTheWholeDesign) {
    restartOn(800, 1000);
    engine::Director* d = engine::Director::getInstance();
    EXPECT_EQ(d->getWinSize(), engine::Size(768, 1024));
    EXPECT_EQ(d->getVisibleSize(), engine::Size(768, 1024));
    EXPECT_EQ(d->getViewportInPixels(), engine::Rect(25, 0, 750, 1000));
    recorder->seen.clear();
    surface->touchBegan(0, 25, 0);
    surface->touchEnded(0, 400, 500);
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"began 0 0,1024", "ended 0 384,512"}));

    restartOn(1080, 2400);
    d = engine::Director::getInstance();
    EXPECT_FLOAT_EQ(d->getWinSize().width, 480);
    EXPECT_NEAR(d->getWinSize().height, 1066.67, 0.01);
    EXPECT_EQ(d->getViewportInPixels(), engine::Rect(0, 0, 1080, 2400));
    recorder->seen.clear();
    surface->touchBegan(0, 1080, 0);
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"began 0 480,1067"}));
}

TEST_F(HostSurfaceTest, BackgroundCancelsHeldTouchesAndTheBackKeyReachesTheScreen) {
    surface->touchBegan(4, 240, 400);
    surface->enterBackground();
    surface->enterBackground(); // repeated: ignored
    surface->backKey();         // nobody presses back on an app that is not in front
    surface->enterForeground();
    surface->backKey();
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"began 4 240,400", "cancelled 4 240,400", "back"}));
}

TEST_F(HostSurfaceTest, PixelsOfTheLastFrameAndBadSurfaceSizesKeepThePreviousSurface) {
    int w = -1, h = -1;
    EXPECT_TRUE(surface->readPixels(w, h).empty()) << "nothing drawn yet";
    EXPECT_EQ(w, 0);
    surface->frame(1.0);
    std::vector<std::uint32_t> pixels = surface->readPixels(w, h);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 800);
    EXPECT_EQ(pixels.size(), 480u * 800u);

    for (auto [bw, bh] : {std::pair{0, 800}, {480, -1}, {100000, 800}}) {
        EXPECT_FALSE(surface->surfaceChanged(bw, bh)) << bw << "x" << bh;
        EXPECT_TRUE(world->logContains("cannot be drawn to"));
    }
    surface->frame(2.0);
    surface->readPixels(w, h);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 800);
}
