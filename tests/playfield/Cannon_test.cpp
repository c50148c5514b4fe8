// The cannon: barrel easing, the short aim line with and without its wall mirror, reload, decoration, knob.
#include "playfield/Cannon.h"

#include "ShooterFixture.h"
#include "data/GameData.h"
#include "engine/scene/Node.h"

#include <cmath>

using namespace engine;
using shooter_test::ShooterTest;

namespace {

// Checks a cannon placed in a running scene. A test sets the cannon's state, moves time on with
// world->step (frames) or world->advance (seconds), then reads the result from the cannon's
// getters, its sprites or the counters in hooks. Time adds up within a test, so a later
// expectation depends on the sum of the earlier calls. SetUp wires the hooks before the cannon
// joins the scene, and the same hooks object is shared by the cannon and the test body.
class CannonTest : public ShooterTest {
protected:
    void SetUp() override {
        ShooterTest::SetUp();
        cannon = Cannon::create(Utils::getScreenBounds());
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test goes on to
        // use a null cannon.
        ASSERT_TRUE(cannon);
        cannon->setHooks(&hooks);
        cannon->setPosition(240, 0.15625f * 480);
        scene->addChild(cannon, 2);
        // This is a bare pointer that owns nothing; the RefPtr member keeps the cannon alive while
        // the test runs.
        hooks.cannon = cannon.get();
    }
    RefPtr<Cannon> cannon;
};

TEST_F(CannonTest, StartsReadyWithNothingShown) {
    EXPECT_TRUE(cannon->isEnable());
    EXPECT_FALSE(cannon->isSuperAimEnable());
    EXPECT_FALSE(cannon->getShootBubbleSprite()->isVisible());
    EXPECT_FALSE(cannon->isAimLineShown());
    EXPECT_FLOAT_EQ(cannon->getBarrelAngle(), 90);
    EXPECT_EQ(cannon->getAimDotPositions().size(), 12u) << "a 10:16 screen gets 12 dots";
}

TEST_F(CannonTest, BarrelEasesTowardsTheTargetAndSnapsWithinHalfADegree) {
    cannon->rotateBarrelSmoothly(120);
    world->step(1);
    // One frame closes 16/60 of the remaining gap: from 90 towards 120 that is 30 * 16 / 60 = 8,
    // giving about 98 degrees.
    EXPECT_NEAR(cannon->getBarrelAngle(), 90 + 30 * 16.0f / 60, 1e-3f);
    world->advance(1.0);
    EXPECT_FLOAT_EQ(cannon->getBarrelAngle(), 120);
    // The scene graph turns clockwise: 120 degrees is 30 degrees to the left.
    const Node* barrel = cannon->getShootBubbleSprite()->getParent();
    EXPECT_FLOAT_EQ(barrel->getRotation(), -30);

    // The direct turn sets the current and the target angle together. With the target left at 120,
    // the next frames would ease the barrel away from 45 again.
    cannon->rotateBarrel(45);
    EXPECT_FLOAT_EQ(cannon->getBarrelAngle(), 45);
    EXPECT_FLOAT_EQ(cannon->getTargetAngle(), 45);
}

TEST_F(CannonTest, AimLineRunsStraightOrMirrorsOnceAtTheWallLine) {
    // Measured from the cannon at the middle of the 480 wide screen: -240 + 14.28 + 20.52 =
    // -205.2. The right wall line lies as far out on the other side, at 205.2.
    const float wall = -240 + (480 - 451.44f) / 2 + 20.52f;
    cannon->setAimLineLevel(0);
    cannon->rotateBarrel(150);
    // Held by value, so the straight positions survive the switch to level 1 and serve as the
    // reference for the mirrored ones.
    std::vector<Vec2> dots = cannon->getAimDotPositions();
    EXPECT_NEAR(dots[0].distance(Vec2()), 3 * 35.91f, 1e-3f);
    EXPECT_NEAR(dots[1].distance(dots[0]), 35.91f, 1e-3f);
    EXPECT_LT(dots.back().x, wall) << "the straight line runs through the wall line";

    cannon->setAimLineLevel(1);
    const std::vector<Vec2> mirrored = cannon->getAimDotPositions();
    for (std::size_t i = 0; i < dots.size(); ++i) {
        EXPECT_GE(mirrored[i].x, wall - 1e-3f) << i;
        EXPECT_FLOAT_EQ(mirrored[i].y, dots[i].y);
        // Reflection keeps y and turns x into 2 * wall - x, so a dot at -217.7 comes back at
        // -410.4 + 217.7 = -192.7. Dots that have not crossed the line stay where they were.
        const float expectX = dots[i].x < wall ? 2 * wall - dots[i].x : dots[i].x;
        EXPECT_NEAR(mirrored[i].x, expectX, 1e-3f) << i;
    }
    // Mirrored on the right side too.
    cannon->rotateBarrel(30);
    for (const Vec2& p : cannon->getAimDotPositions()) {
        EXPECT_LE(p.x, -wall + 1e-3f);
    }
}

TEST_F(CannonTest, AimLineWaveStartsWhenShownAndStopsWhenHidden) {
    const auto& dots = cannon->getAimDots();
    cannon->showHideAimLine(true);
    EXPECT_TRUE(cannon->isAimLineShown());
    world->step(9); // 0.15 s: dot 0 at the top of its pulse, dot 2 still waiting its turn
    EXPECT_NEAR(dots[0]->getScale(), 0.5f * 2.5f, 0.05f);
    EXPECT_FLOAT_EQ(dots[2]->getScale(), 0.5f);
    world->advance(2.5 - 0.15);
    EXPECT_NEAR(dots[0]->getScale(), 0.5f, 0.05f) << "the next wave starts 2.5 s after the first";
    world->step(9);
    EXPECT_NEAR(dots[0]->getScale(), 1.25f, 0.12f);

    cannon->showHideAimLine(false);
    EXPECT_FALSE(cannon->isAimLineShown());
    // Three seconds outlast the 2.5 s between waves, so a wave left scheduled would start again in
    // this time.
    world->advance(3);
    for (const auto& dot : dots) {
        EXPECT_FLOAT_EQ(dot->getScale(), 0.5f);
    }
}

TEST_F(CannonTest, OwningTheAdvancedAimItemMirrorsTheLineFromTheStart) {
    // The count is raised after SetUp built cannon and before other is created, so other starts at
    // level 1 while the existing cannon keeps level 0.
    GameData::instance()->getPowerItemInfo(8)->setCount(1);
    RefPtr<Cannon> other = Cannon::create(Utils::getScreenBounds());
    other->setHooks(&hooks);
    EXPECT_EQ(other->getAimLineLevel(), 1);
    EXPECT_EQ(cannon->getAimLineLevel(), 0);
}

TEST_F(CannonTest, ReloadBlocksShootingForHalfASecondThenTellsTheGameScreen) {
    cannon->setShootBubble(3);
    cannon->playShootBubbleEffect();
    EXPECT_FALSE(cannon->getShootBubbleSprite()->isVisible());
    cannon->playReloadBubbleEffect();
    EXPECT_FALSE(cannon->isEnable());
    EXPECT_TRUE(cannon->getShootBubbleSprite()->isVisible());
    // This stops just short of the half second, and the 0.1 s further down goes just past it, so
    // the two groups of checks bracket the end of the reload.
    world->advance(0.45);
    EXPECT_FALSE(cannon->isEnable());
    EXPECT_EQ(hooks.reloadReady, 0);
    EXPECT_NEAR(cannon->getShootBubbleSprite()->getPositionY(), 0.0625f * 480, 0.5f) << "slid up the barrel";
    world->advance(0.1);
    EXPECT_TRUE(cannon->isEnable());
    EXPECT_TRUE(cannon->isAimLineShown());
    EXPECT_EQ(hooks.reloadReady, 1);

    // With the level selection in the scene the reload finishes quietly.
    RefPtr<Node> selection = Node::create();
    scene->addChild(selection, 1, 2);
    cannon->playReloadBubbleEffect();
    world->advance(0.6);
    EXPECT_TRUE(cannon->isEnable());
    EXPECT_EQ(hooks.reloadReady, 1);

    cannon->setEnable(false);
    EXPECT_FALSE(cannon->isEnable());
}

TEST_F(CannonTest, BombCarriesItsFlareAndOtherTypesDoNot) {
    cannon->setShootBubble(103);
    EXPECT_NE(cannon->getShootBubbleSprite()->getChildByTag(100), nullptr);
    cannon->setShootBubble(103);
    int flares = 0;
    // A lookup by tag yields one node and cannot tell one flare from two, so the children are
    // counted.
    for (const auto& child : cannon->getShootBubbleSprite()->getChildren()) {
        flares += child->getTag() == 100 ? 1 : 0;
    }
    EXPECT_EQ(flares, 1) << "reloading a bomb does not stack flares";
    cannon->setShootBubble(1);
    EXPECT_EQ(cannon->getShootBubbleSprite()->getChildByTag(100), nullptr);
    EXPECT_EQ(cannon->getShootBubble(), 1);
}

TEST_F(CannonTest, ValidateReplacesAColourGoneFromTheGrid) {
    cannon->setShootBubble(2);
    // Slot i holds the count for bubble type i + 1: type 2 reads slot 1, finds 3 left and stays.
    cannon->validateBubble({4, 3, 0, 0, 0, 0});
    EXPECT_EQ(cannon->getShootBubble(), 2);
    // Type 2 now counts 0 and type 6 is the one colour left, so the replacement can only be 6.
    cannon->validateBubble({0, 0, 0, 0, 0, 9});
    EXPECT_EQ(cannon->getShootBubble(), 6);
    cannon->setShootBubble(103);
    cannon->validateBubble({0, 0, 0, 0, 0, 9});
    EXPECT_EQ(cannon->getShootBubble(), 103) << "a bomb is not a colour and stays";
}

TEST_F(CannonTest, SwitchKnobIsTheHubAtThePivot) {
    // Points are given in the same space as the cannon's position, here (240, 75), not relative to
    // the cannon.
    const Vec2 pivot = cannon->getPosition();
    EXPECT_TRUE(cannon->hitTestMagicSwitch(pivot));
    EXPECT_TRUE(cannon->hitTestMagicSwitch(pivot + Vec2(20, 10)));
    EXPECT_FALSE(cannon->hitTestMagicSwitch(pivot + Vec2(0, 60)));
    EXPECT_FALSE(cannon->hitTestMagicSwitch(pivot + Vec2(-40, 0)));
    cannon->playTouchMagicSwitchEffect();
    // Eight frames are about 0.13 s, which catches the knob while it is enlarged; the 0.3 s after
    // that let it settle back to 1.
    world->step(8);
    EXPECT_GT(cannon->getSwitchKnob()->getScale(), 1.2f);
    world->advance(0.3);
    EXPECT_FLOAT_EQ(cannon->getSwitchKnob()->getScale(), 1);
}

} // namespace
