// The drum: its slide in and out, when it can be beaten, its hit rectangle and the beat effects.
#include "playfield/Drum.h"

#include "ShooterFixture.h"

using namespace engine;
using shooter_test::ShooterTest;

namespace {

class DrumTest : public ShooterTest {
protected:
    void SetUp() override {
        ShooterTest::SetUp();
        drum = Drum::create();
        ASSERT_TRUE(drum);
        drum->setHooks(&hooks);
        drum->setPosition(480 - 0.078f * 480, 0.297f * 480);
        scene->addChild(drum, 7);
        // Hiding without the slide takes effect at once, so each test begins with the drum out of
        // view and no time spent.
        drum->hide(false);
    }
    RefPtr<Drum> drum;
};

TEST_F(DrumTest, StartsOutOfViewAndCannotBeBeaten) {
    EXPECT_FALSE(drum->getDrumSprite()->isVisible());
    // Out of view means one sprite width to the right of the node; the slide in ends at the node's
    // origin.
    EXPECT_EQ(drum->getDrumSprite()->getPosition(), Vec2(drum->getDrumSprite()->getContentSize().width, 0));
    EXPECT_FALSE(drum->isBeatable());
}

TEST_F(DrumTest, NotBeatableWhileSlidingIn) {
    drum->show(true, false);
    EXPECT_FALSE(drum->isBeatable());
    world->advance(0.3);
    EXPECT_FALSE(drum->isBeatable()) << "still sliding";
    // Together with the 0.3 s above this makes 0.45 s, by which time the slide is over and the
    // sprite is at its origin.
    world->advance(0.15);
    EXPECT_TRUE(drum->isBeatable());
    EXPECT_EQ(drum->getDrumSprite()->getPosition(), Vec2());
}

TEST_F(DrumTest, AnimatedShowKeepsTellingTheGameScreenWhileAPlainShowTellsOnce) {
    drum->show(true, false);
    EXPECT_EQ(hooks.drumShown, 0);
    world->advance(0.5);
    EXPECT_EQ(hooks.drumShown, 1);
    // Reports come about 0.45 s apart: one has arrived by 0.5 s, the second by 0.95 s, and the
    // next test counts a third by 1.4 s.
    world->advance(0.45);
    EXPECT_EQ(hooks.drumShown, 2);

    hooks.drumShown = 0;
    drum->show(false, false);
    EXPECT_EQ(hooks.drumShown, 1);
    // Two seconds would hold at least four more reports if the repeating timer were still running.
    world->advance(2);
    EXPECT_EQ(hooks.drumShown, 1) << "the earlier show's timer was cancelled";
}

// The repeated news stops once the game screen says it has served, and when the drum goes: nothing about
// the drum may fire with no drum on screen.
TEST_F(DrumTest, TheRepeatedNewsStopsOnceServedOrWhenTheDrumGoes) {
    drum->show(true, false);
    world->advance(1.4);
    EXPECT_EQ(hooks.drumShown, 3);
    // The answer is given during a report, so the fourth one still arrives and is the last.
    hooks.drumShownServes = true;
    world->advance(0.45);
    EXPECT_EQ(hooks.drumShown, 4);
    world->advance(3);
    EXPECT_EQ(hooks.drumShown, 4) << "served: no more news";

    // Both ways of hiding must stop the timer. The counter and the answer are reset on each pass,
    // because the served answer from above would end the reports by itself.
    for (const bool animatedHide : {true, false}) {
        hooks.drumShown = 0;
        hooks.drumShownServes = false;
        drum->show(true, false);
        world->advance(0.5);
        drum->hide(animatedHide);
        world->advance(3);
        EXPECT_EQ(hooks.drumShown, 1) << (animatedHide ? "slid out" : "put away");
    }

    hooks.drumShown = 0;
    drum->show(true, true);
    world->advance(12);
    // By 12 s the automatic hide at 10 s and its slide are over. The total so far is not fixed
    // here; what matters is that it stops growing.
    const int atAutoHide = hooks.drumShown;
    world->advance(3);
    EXPECT_EQ(hooks.drumShown, atAutoHide) << "the drum hid itself: no more news";
}

TEST_F(DrumTest, AutoHideAfterTenSecondsUnlessAnotherShowCancelsIt) {
    drum->show(true, true);
    world->advance(9.9);
    EXPECT_TRUE(drum->getDrumSprite()->isVisible());
    world->advance(0.5);
    EXPECT_FALSE(drum->getDrumSprite()->isVisible()) << "slid out 10 s after the show";

    drum->show(true, true);
    world->advance(5);
    // The second show comes 5 s into the countdown and asks for no automatic hide. The 20 s that
    // follow run past the old deadline, so a surviving timer would have hidden the drum.
    drum->show(true, false);
    world->advance(20);
    EXPECT_TRUE(drum->getDrumSprite()->isVisible());
    EXPECT_TRUE(drum->isBeatable());
}

TEST_F(DrumTest, HitRectangleReachesAFifthAboveTheDrum) {
    drum->show(false, false);
    const Size s = drum->getDrumSprite()->getContentSize();
    const Vec2 at = drum->getPosition();
    struct Case {
        Vec2 offset; // in drum sizes from the node position
        bool hit;
    };
    // The rectangle is centred on the node and half a drum reaches each way, plus a fifth at the
    // top: 0.5 + 0.2 = 0.7. So 0.6 hits and 0.75 misses above, while -0.55 already misses below.
    const Case cases[] = {
        {{0, 0}, true},       {{0, 0.6f}, true},  {{0, 0.75f}, false},  {{0, -0.49f}, true},
        {{0, -0.55f}, false}, {{0.49f, 0}, true}, {{-0.51f, 0}, false},
    };
    for (const Case& c : cases) {
        const Vec2 p(at.x + c.offset.x * s.width, at.y + c.offset.y * s.height);
        EXPECT_EQ(drum->hitTest(p), c.hit) << c.offset.x << ", " << c.offset.y;
    }
}

TEST_F(DrumTest, SecondBeatRestartsTheEffects) {
    drum->show(false, false);
    drum->beat();
    EXPECT_TRUE(drum->getTapSprite()->isVisible());
    EXPECT_TRUE(drum->getCircleSprite()->isVisible());
    world->advance(0.1);
    EXPECT_GT(drum->getTapSprite()->getScale(), 1.5f);
    // The first beat's effects are still running here; the scales must be back at 1 immediately,
    // before another frame passes.
    drum->beat();
    EXPECT_FLOAT_EQ(drum->getTapSprite()->getScale(), 1);
    EXPECT_FLOAT_EQ(drum->getCircleSprite()->getScale(), 1);
    EXPECT_EQ(drum->getCircleSprite()->getOpacity(), 160) << "the ring restarts at its own translucency";
    // This is 0.35 s after the first beat but 0.25 s after the second, so a hide left over from
    // the first would already have removed the tap sprite.
    world->advance(0.25);
    EXPECT_TRUE(drum->getTapSprite()->isVisible()) << "0.3 s from the second beat, not the first";
    world->advance(0.1);
    EXPECT_FALSE(drum->getTapSprite()->isVisible());
    EXPECT_TRUE(drum->getCircleSprite()->isVisible());
    // Now 0.55 s after the second beat: the ring outlasts the tap sprite, which was gone by 0.35
    // s.
    world->advance(0.2);
    EXPECT_FALSE(drum->getCircleSprite()->isVisible());
    EXPECT_FLOAT_EQ(drum->getDrumSprite()->getScale(), 1);
}

TEST_F(DrumTest, HideSlidesOutAndDropsAPendingAutoHide) {
    drum->show(false, true);
    drum->hide(true);
    // The sprite stays visible until the slide out ends, yet beating is refused from the moment
    // hide is called.
    EXPECT_TRUE(drum->getDrumSprite()->isVisible());
    EXPECT_FALSE(drum->isBeatable());
    world->advance(0.35);
    EXPECT_FALSE(drum->getDrumSprite()->isVisible());
    // The total of 10.35 s passes the 10 s mark of the automatic hide armed by show.
    world->advance(10);
    EXPECT_FALSE(drum->getDrumSprite()->isVisible()) << "no late slide from the dropped auto-hide";
}

} // namespace
