// Touches and shots: aim limits, the smoothing window, both shoot modes, a touch waiting for the reload,
// and how the cannon and the next-bubble display are filled from the level's shots.
#include "GameScreenTestFixture.h"

#include "playfield/Bumper.h"
#include "playfield/Drum.h"
#include "playfield/ShootPath.h"

namespace {

const char* const kRows = "1 1 2 2 3 3 4 4 5 5 6\n"
                          "0 0 0 0 0 0 0 0 0 0 0\n";

} // namespace

// Adds helpers that aim relative to the cannon, so the tests state angles and need not know where
// the cannon stands on the screen.
class GameScreenTouchTest : public GameScreenTest {
protected:
    // A flying shot is a child of the screen under this tag and is gone once it has landed, so
    // finding the tag is enough.
    bool shotInAir() const { return screen->getChildByTag(KGameTagShootBubble) != nullptr; }
    engine::Vec2 cannonPos() const { return screen->getCannon()->getPosition(); }
    // A point in the direction `degrees` from the cannon, `distance` away.
    engine::Vec2 aimPoint(float degrees, float distance = 300) const {
        return cannonPos() + Utils::angleToDir(degrees) * distance;
    }
};

TEST_F(GameScreenTouchTest, AimLimitsRefuseLowTouchesAndFlatAngles) {
    // The arguments are the angle in degrees and the height of the touch. All three limits are
    // inclusive: 130, 30 and 150 pass, while 129.9, 29.9 and 150.1 fail. The angles lie 60 degrees
    // to either side of straight up, 90.
    EXPECT_TRUE(GameScreen::validateAimAngle(90, 130));
    EXPECT_FALSE(GameScreen::validateAimAngle(90, 129.9f));
    EXPECT_TRUE(GameScreen::validateAimAngle(30, 400));
    EXPECT_TRUE(GameScreen::validateAimAngle(150, 400));
    EXPECT_FALSE(GameScreen::validateAimAngle(29.9f, 400));
    EXPECT_FALSE(GameScreen::validateAimAngle(150.1f, 400));

    buildAndPlay(makeLevel(kRows));
    // One touch for each limit: a height of 120 is under 130, 20 degrees is under 30, and 165
    // degrees is over 150.
    const engine::Vec2 refused[] = {engine::Vec2(240, 120), aimPoint(20), aimPoint(165)};
    for (engine::Vec2 p : refused) {
        world->touchDown(p);
        world->advance(0.1);
        EXPECT_FALSE(screen->getCannon()->isAimLineShown()) << p.x << "," << p.y;
        // The release is part of the check, since a refused touch must not shoot when the finger
        // lifts. It also leaves no finger down for the next round.
        world->touchUp(p);
        world->step();
        EXPECT_FALSE(shotInAir()) << p.x << "," << p.y;
    }
}

TEST_F(GameScreenTouchTest, ShootModeZeroShootsOnReleaseAlongTheSmoothedAim) {
    buildAndPlay(makeLevel(kRows));
    world->touchDown(aimPoint(70));
    // Holding still gives the smoothing window time to fill with this one point, so the averaged
    // aim is the 70 degrees expected below.
    world->advance(0.2);
    EXPECT_TRUE(screen->getCannon()->isAimLineShown());
    EXPECT_EQ(screen->getTouchTarget(), GameScreen::TouchTarget::ShootPath);
    world->touchUp(aimPoint(70));
    // No step runs after the release: the shot is created within the touch call itself, and the
    // cannon is disabled at the same moment.
    EXPECT_TRUE(shotInAir());
    EXPECT_NEAR(screen->getCannon()->getBarrelAngle(), 70, 0.5f);
    EXPECT_FALSE(screen->getCannon()->isEnable()) << "no second shot while one flies";
    EXPECT_EQ(screen->getTouchTarget(), GameScreen::TouchTarget::None);
}

TEST_F(GameScreenTouchTest, ShootModeOneShootsOnlyWithTheConfirmButton) {
    // Stored before the build, so the screen starts out in this mode.
    GameData::instance()->setSettingShootMode(1);
    buildAndPlay(makeLevel(kRows));
    world->touchDown(aimPoint(110));
    world->advance(0.5);
    world->touchUp(aimPoint(110));
    EXPECT_FALSE(shotInAir());
    // Lifting the finger keeps the aim in this mode. The barrel stays near 110 degrees until
    // command 202 fires.
    const float angle = screen->getCannon()->getBarrelAngle();
    EXPECT_NEAR(angle, 110, 1.0f);
    EXPECT_EQ(screen->onMenuCommand(202), 1);
    EXPECT_TRUE(shotInAir());
    EXPECT_EQ(screen->onMenuCommand(202), 0) << "the cannon is not ready again yet";
}

TEST_F(GameScreenTouchTest, SmoothingAveragesTheLastFivePoints) {
    buildAndPlay(makeLevel(kRows));
    // An empty window gives (0, 0) rather than dividing by zero, and resetTouchVars brings it back
    // to that state.
    EXPECT_EQ(screen->getSmoothTouchPoint(), engine::Vec2(0, 0));
    for (int i = 1; i <= 7; ++i) {
        screen->recordTouchSmoothPoint(engine::Vec2(static_cast<float>(10 * i), 100));
    }
    // 30, 40, 50, 60, 70.
    EXPECT_EQ(screen->getSmoothTouchPoint(), engine::Vec2(50, 100));
    screen->resetTouchVars();
    EXPECT_EQ(screen->getSmoothTouchPoint(), engine::Vec2(0, 0));
}

TEST_F(GameScreenTouchTest, QuickFlickShootsWhereTheFingerHasBeenMostOfTheWindow) {
    buildAndPlay(makeLevel(kRows));
    world->touchDown(aimPoint(60));
    world->advance(0.2);
    // A last-frame jump to 120 degrees is outvoted by the window.
    world->touchMove(aimPoint(120));
    world->step();
    world->touchUp(aimPoint(120));
    ASSERT_TRUE(shotInAir());
    // The points are averaged, not the angles. With four points at 60 degrees and one at 120 the
    // aim is about 71 degrees; with three and two it is about 83. The check asks only for the
    // 60-degree side, so it holds in both cases.
    EXPECT_LT(screen->getCannon()->getBarrelAngle(), 90);
}

TEST_F(GameScreenTouchTest, TouchDuringTheReloadStartsAimingWhenTheCannonIsReady) {
    buildAndPlay(makeLevel(kRows));
    world->touchDown(aimPoint(80));
    world->touchUp(aimPoint(80));
    ASSERT_TRUE(shotInAir());
    // A second finger goes down while the cannon is still busy. The touch is kept with the target
    // Screen instead of being refused, and becomes an aim without a new press.
    world->touchDown(aimPoint(100), 2);
    EXPECT_EQ(screen->getTouchTarget(), GameScreen::TouchTarget::Screen);
    // Moves while still waiting, so the aim must start from 120 degrees and not from the 100 where
    // the finger went down.
    world->touchMove(aimPoint(120), 2);
    for (int i = 0; i < 300 && screen->getTouchTarget() == GameScreen::TouchTarget::Screen; ++i) {
        world->step();
    }
    EXPECT_EQ(screen->getTouchTarget(), GameScreen::TouchTarget::ShootPath);
    world->advance(0.3);
    EXPECT_NEAR(screen->getCannon()->getBarrelAngle(), 120, 2.0f) << "aims at the finger's latest place";
    world->touchUp(aimPoint(120), 2);
    EXPECT_TRUE(shotInAir());
}

TEST_F(GameScreenTouchTest, CannonAndDisplayFollowTheShotOrder) {
    // Four shots in a fixed order, so each bubble can be told by its number: the cannon takes 1
    // and the display shows 2.
    buildAndPlay(makeLevel(kRows, "", 0, 0, 4, "1 2 3 4"));
    NextBubble* next = screen->getNextBubble();
    EXPECT_EQ(screen->getCannon()->getShootBubble(), 1);
    ASSERT_FALSE(next->isEmpty());
    EXPECT_EQ(next->getQueue().front(), 2);
    ASSERT_TRUE(screen->shootBubbleAlongDirection(Utils::angleToDir(90)));
    // The cannon and the display move on at once, while the first shot is still flying.
    EXPECT_EQ(screen->getCannon()->getShootBubble(), 2);
    EXPECT_EQ(next->getQueue().front(), 3);
    // Only bubbles already shot are taken off the count: 4 - 1 = 3, which still includes the one
    // in the cannon and the one on display.
    EXPECT_EQ(screen->getProfile()->getRemainBubbleCount(), 3);
    // A pushed-back last bubble: the display stays empty after it instead of drawing a new one.
    screen->getNextBubble()->setLastBubbleEmptyFlag();
    // Gives the first shot time to land and the cannon time to reload, as a second shot is refused
    // before that.
    world->advance(3);
    ASSERT_TRUE(screen->getCannon()->isEnable());
    ASSERT_TRUE(screen->shootBubbleAlongDirection(Utils::angleToDir(90)));
    EXPECT_EQ(screen->getCannon()->getShootBubble(), 3);
    // The cannon took 3 from the display, and 4 was not drawn to replace it, although it is still
    // in the level's order.
    EXPECT_TRUE(next->isEmpty());
}

TEST_F(GameScreenTouchTest, ShootingIsRefusedWhileThePathIsDisabled) {
    buildAndPlay(makeLevel(kRows));
    const int loaded = screen->getCannon()->getShootBubble();
    screen->getShootPath()->setEnable(false);
    EXPECT_FALSE(screen->shootBubbleAlongDirection(Utils::angleToDir(90)));
    EXPECT_FALSE(shotInAir());
    // The command returns 1 even though nothing is swapped, so the result cannot show the refusal;
    // the loaded bubble has to be compared.
    EXPECT_EQ(screen->onMenuCommand(201), 1);
    EXPECT_EQ(screen->getCannon()->getShootBubble(), loaded) << "no swap while the path is off";
}

TEST_F(GameScreenTouchTest, TouchOnABeatableDrumBeatsItInsteadOfAiming) {
    buildAndPlay(makeLevel(kRows, "PowerScaleStart=0=1|3=1\n"));
    Drum* drum = screen->getDrum();
    // Shown without the slide, the drum is in place and beatable at once, so no wait is needed
    // before the touch.
    drum->show(false, false);
    ASSERT_TRUE(drum->isBeatable());
    world->touchDown(drum->getPosition());
    EXPECT_EQ(screen->getTouchTarget(), GameScreen::TouchTarget::Drum);
    // One beat has to shake every bumper in the group, not just those near the drum.
    for (Bumper* b : screen->getBumperGroup()->getBumpers()) {
        EXPECT_TRUE(b->isShaking());
    }
    // The touch belongs to the drum until it ends, so its release must not fire the cannon as the
    // release of an aim would.
    world->touchUp(drum->getPosition());
    EXPECT_FALSE(shotInAir());
    // Sliding in, the drum cannot be beaten: the command is refused.
    drum->hide(false);
    drum->show(true, false);
    EXPECT_EQ(screen->onMenuCommand(203), 0);
}
