// GameUIProgressBar: which part of the fill each fraction reveals, the picture order, the animation drive.
#include "game/GameUIProgressBar.h"

#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Bars are built from a loaded sprite sheet, given a fraction, a position or an animation, and
// then checked through the timer's revealed bounds, the children's order and world positions,
// drawn pixels or the bar's own movement. SetUp loads the sheet first because make() finds both
// pictures by frame name. Tests that draw or advance time run a scene and add the bar to it before
// they look at the result.
class GameUIProgressBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("map_game_elements_ui.plist");
    }
    RefPtr<GameUIProgressBar> make(bool horizontal) {
        return GameUIProgressBar::createWithFrameNames(horizontal, "ui_score_bar_inner_v",
                                                       "ui_score_bar_outer_v");
    }
    // A member of the fixture, so each test gets its own world, built before SetUp runs and
    // destroyed after the test.
    testsupport::TestWorld world;
};

TEST_F(GameUIProgressBarTest, RevealsTheFillFromTheLeftOrFromTheBottom) {
    struct Case {
        bool horizontal;
        float fraction;
        Vec2 min, max;
    };
    // Bounds are fractions of the fill picture, with (0, 0) at its lower left. Only max moves: x
    // for a horizontal bar, y for a vertical one.
    const Case cases[] = {
        {false, 0.5f, {0, 0}, {1, 0.5f}},  // vertical: the lower half
        {false, 0.0f, {0, 0}, {1, 0}},     // nothing
        {false, 1.0f, {0, 0}, {1, 1}},     // all
        {true, 0.25f, {0, 0}, {0.25f, 1}}, // horizontal: the left quarter
        {true, 1.5f, {0, 0}, {1, 1}},      // clamped above
        {true, -1.0f, {0, 0}, {0, 1}},     // clamped below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "horizontal " << c.horizontal << " fraction " << c.fraction);
        auto bar = make(c.horizontal);
        ASSERT_TRUE(bar);
        bar->setProgress(c.fraction);
        Vec2 min, max;
        bar->getTimer()->getRevealedBounds(min, max);
        EXPECT_NEAR(min.x, c.min.x, 1e-5);
        EXPECT_NEAR(min.y, c.min.y, 1e-5);
        EXPECT_NEAR(max.x, c.max.x, 1e-5);
        EXPECT_NEAR(max.y, c.max.y, 1e-5);
    }
}

TEST_F(GameUIProgressBarTest, TheFrameLiesOverTheFillAndGivesTheBarItsSize) {
    auto bar = make(false);
    ASSERT_TRUE(bar);
    // The higher order is drawn later, so the frame covers the fill's edges.
    EXPECT_EQ(bar->getTimer()->getZOrder(), 0);
    EXPECT_EQ(bar->getFrameSprite()->getZOrder(), 1);
    EXPECT_EQ(bar->getContentSize(), bar->getFrameSprite()->getContentSize());
    // Both pictures are centred on the bar's position.
    bar->setPosition(100, 200);
    const Vec2 fill = bar->getTimer()->convertToWorldSpaceAR(Vec2());
    const Vec2 frame = bar->getFrameSprite()->convertToWorldSpaceAR(Vec2());
    EXPECT_NEAR(fill.x, 100, 1e-3);
    EXPECT_NEAR(fill.y, 200, 1e-3);
    EXPECT_NEAR(frame.x, 100, 1e-3);
    EXPECT_NEAR(frame.y, 200, 1e-3);
}

TEST_F(GameUIProgressBarTest, AHalfFullVerticalBarIsDrawnInItsLowerHalfOnly) {
    auto scene = Scene::create();
    world.runScene(scene);
    auto bar = make(false);
    ASSERT_TRUE(bar);
    // Only the fill is looked at: the frame's rim would cover the probes.
    bar->getFrameSprite()->setVisible(false);
    bar->setPosition(240, 400);
    scene->addChild(bar);
    bar->setProgress(0.5f);
    world.draw();
    // The bar is centred on y 400, so half full it shows from 400 - h/2 up to 400. Probes at h/4
    // either side sit in the middle of each half, well away from the split and the ends.
    const float h = bar->getContentSize().height;
    // The fill is a warm yellow; the cleared frame around it is black.
    EXPECT_GT(testsupport::red(world.pixelAtWorld(Vec2(240, 400 - h / 4))), 150);
    EXPECT_LT(testsupport::red(world.pixelAtWorld(Vec2(240, 400 + h / 4))), 30);
}

TEST_F(GameUIProgressBarTest, PlayAnimDrivesTheBodyUntilStopped) {
    auto scene = Scene::create();
    world.runScene(scene);
    auto bar = make(true);
    ASSERT_TRUE(bar);
    scene->addChild(bar);
    EXPECT_EQ(bar->getAnim(), nullptr);
    AnimBody* body = bar->playAnim();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(bar->playAnim(), body); // one body for the bar's life
    // 100 units in 1 second at a steady speed, so half a second reaches 50; the tolerance of 2
    // leaves room for frame steps.
    body->move(Vec2(0, 0), Vec2(100, 0), 1, AnimBody::Linear, Vec2(), AnimBody::Hold);
    world.advance(0.5);
    EXPECT_NEAR(bar->getPositionX(), 50, 2);
    bar->stopAnim();
    // Were the body still driving the bar, this second half would carry it to 100.
    world.advance(0.5);
    EXPECT_NEAR(bar->getPositionX(), 50, 2);
    EXPECT_FALSE(body->isAnimating());
}

TEST_F(GameUIProgressBarTest, AMissingPictureGivesNoBar) {
    EXPECT_FALSE(GameUIProgressBar::createWithFrameNames(true, "no_such_inner", "ui_score_bar_outer_v"));
    EXPECT_TRUE(world.logContains("Invalid spriteFrameName: no_such_inner"));
    // Null names must give an empty pointer too, not a crash.
    EXPECT_FALSE(GameUIProgressBar::create(true, nullptr, nullptr));
}

} // namespace
