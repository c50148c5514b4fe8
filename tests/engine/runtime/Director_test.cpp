// The run's picture in a frame of any shape: the fit, the letterbox drawn round it, touches mapped
// through the same fit, and the frame signature that lets a host skip unchanged frames.
#include "engine/runtime/Director.h"

#include "engine/render/Renderer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct FitCase {
    Size frame;
    Rect shown;
    float scale;
    Rect picture;
};

} // namespace

TEST(DirectorFit, FitsTheShownPartWholeAndCentredInAnyFrame) {
    const FitCase cases[] = {
        // The launch shape: exactly filled.
        {{480, 800}, {0, 0, 480, 800}, 1, {0, 0, 480, 800}},
        // HiDPI: twice the pixels, the same picture.
        {{960, 1600}, {0, 0, 480, 800}, 2, {0, 0, 960, 1600}},
        // Square and wide windows: bars left and right.
        {{800, 800}, {0, 0, 480, 800}, 1, {160, 0, 480, 800}},
        {{1366, 768}, {0, 0, 480, 800}, 0.96f, {453, 0, 460, 768}},
        // Taller than the design: bars above and below.
        {{480, 1600}, {0, 0, 480, 800}, 1, {0, 400, 480, 800}},
        // A shown part that does not start at the design's origin (a launch that cropped).
        {{100, 100}, {0, 16, 480, 800}, 0.125f, {20, 0, 60, 100}},
        // A frame of nothing (a minimised window reports 0 x 0) never divides by zero.
        {{0, 0}, {0, 0, 480, 800}, 1.0f / 800, {0, 0, 1, 1}},
    };
    for (const FitCase& c : cases) {
        FrameFit fit = Director::fitToFrame(c.frame, c.shown);
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        EXPECT_NEAR(fit.scale, c.scale, 1e-4f);
        EXPECT_EQ(fit.picture, c.picture);
        // The shown part's corners land on the picture's edges (within the rounding to whole pixels).
        const float left = fit.offset.x + c.shown.getMinX() * fit.scale;
        const float bottom = fit.offset.y + c.shown.getMinY() * fit.scale;
        EXPECT_NEAR(left, c.picture.origin.x, 0.5f);
        EXPECT_NEAR(bottom + c.shown.size.height * fit.scale,
                    std::max(1.0f, c.frame.height) - c.picture.origin.y, 0.5f);
    }
}

class DirectorFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        d = Director::getInstance();
        // A 720 x 1280 phone-shaped launch with the design a little taller than the frame's shape.
        d->setFrameSize(Size(720, 1280));
        d->setDesignResolutionSize(480.37f, 854.67f, ResolutionPolicy::NoBorder);
    }
    void TearDown() override { Director::resetForTesting(); }
    Director* d = nullptr;
};

TEST_F(DirectorFrameTest, AResizeKeepsTheDesignAndMapsTouchesThroughTheSameFit) {
    const Size win = d->getWinSize();
    const float launchScale = d->getDesignScale();
    const Vec2 launchTopLeft = d->convertToGL(Vec2(0, 0));
    EXPECT_EQ(d->getViewportInPixels(), Rect(0, 0, 720, 1280));

    for (Size frame : {Size(1280, 720), Size(900, 900), Size(400, 1400), Size(1366, 768)}) {
        SCOPED_TRACE(testing::Message() << frame.width << "x" << frame.height);
        d->resizeFrame(frame);
        EXPECT_EQ(d->getWinSize(), win) << "screens keep the layout they were built for";
        const Rect vp = d->getViewportInPixels();
        EXPECT_LE(vp.getMaxX(), frame.width);
        EXPECT_LE(vp.getMaxY(), frame.height);
        // The picture's centre is the design's centre, and its corners are the launch's corners.
        Vec2 centre = d->convertToGL(Vec2(vp.getMidX(), vp.getMidY()));
        EXPECT_NEAR(centre.x, win.width / 2, 1.0f / d->getDesignScale());
        EXPECT_NEAR(centre.y, win.height / 2, 1.0f / d->getDesignScale());
        Vec2 topLeft = d->convertToGL(Vec2(vp.getMinX(), vp.getMinY()));
        EXPECT_NEAR(topLeft.x, launchTopLeft.x, 1.5f / d->getDesignScale());
        EXPECT_NEAR(topLeft.y, launchTopLeft.y, 1.5f / d->getDesignScale());
        // A point in the frame round the picture is outside what the game shows.
        if (vp.getMinX() >= 2) {
            EXPECT_LT(d->convertToGL(Vec2(1, vp.getMidY())).x, launchTopLeft.x);
        }
    }
    // Back to the launch size: the very picture the run started with.
    d->resizeFrame(Size(720, 1280));
    EXPECT_FLOAT_EQ(d->getDesignScale(), launchScale);
    EXPECT_EQ(d->getViewportInPixels(), Rect(0, 0, 720, 1280));
    EXPECT_EQ(d->convertToGL(Vec2(0, 0)), launchTopLeft);
}

TEST(DirectorLetterbox, DrawsTheFrameColourRoundAClippedPictureAndSignsEachChange) {
    auto renderer = Renderer::createHeadless(300, 200);
    ASSERT_TRUE(renderer);
    Director* d = Director::getInstance();
    d->setFrameSize(Size(100, 200));
    d->setDesignResolutionSize(100, 200, ResolutionPolicy::NoBorder);
    d->resizeFrame(Size(300, 200));
    const Color4B frame{10, 20, 30, 255};
    d->setFrameColor(frame);
    auto scene = Scene::create();
    // Wider than the design on both sides, as theme art and sliding popups are.
    auto layer = LayerColor::create(Color4B{255, 0, 0, 255}, 200, 200);
    layer->setPosition(-50, 0);
    scene->addChild(layer.get());
    d->runWithScene(scene.get());

    const std::uint64_t first = d->frameSignature(*renderer);
    EXPECT_EQ(d->frameSignature(*renderer), first) << "nothing changed, nothing to draw";
    d->drawScene(*renderer);
    int w = 0, h = 0;
    std::vector<std::uint32_t> px = renderer->readPixels(w, h);
    ASSERT_EQ(w, 300);
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; };
    const std::uint32_t frameRgba = 0x0A141EFFu, red = 0xFF0000FFu;
    EXPECT_EQ(at(50, 100), frameRgba) << "the layer reaches here but the picture ends at x = 100";
    EXPECT_EQ(at(99, 100), frameRgba);
    EXPECT_EQ(at(100, 100), red);
    EXPECT_EQ(at(199, 100), red);
    EXPECT_EQ(at(200, 100), frameRgba);
    EXPECT_EQ(at(250, 0), frameRgba);

    layer->setPosition(-49, 0);
    const std::uint64_t moved = d->frameSignature(*renderer);
    EXPECT_NE(moved, first);
    layer->setColor(Color3B{254, 0, 0});
    EXPECT_NE(d->frameSignature(*renderer), moved);
    const std::uint64_t recoloured = d->frameSignature(*renderer);
    d->resizeFrame(Size(300, 100));
    EXPECT_NE(d->frameSignature(*renderer), recoloured) << "a new fit is a new picture";
    Director::resetForTesting();
}
