// The next-bubble panel: queue order, pushing a shot back, the swap with the cannon, flags and the counter.
#include "playfield/NextBubble.h"

#include "ShooterFixture.h"

using namespace engine;
using shooter_test::ShooterTest;

namespace {

// Drives the next-bubble panel together with a real cannon, both placed in the running scene. The
// panel finds the cannon through the shared hooks object, so a test can take the cannon away by
// clearing that one pointer. Queue contents change within the call, while the front and moving
// sprites catch up over the following fraction of a second. The tests therefore check the data
// first and the picture after advancing the clock.
class NextBubbleTest : public ShooterTest {
protected:
    void SetUp() override {
        ShooterTest::SetUp();
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("map_theme01_back.plist"));
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("map_theme01_front.plist"));
        panel = NextBubble::create(1, Vec2(-0.138f * 480, 0.206f * 480));
        ASSERT_TRUE(panel);
        panel->setHooks(&hooks);
        scene->addChild(panel, 6);
        cannon = Cannon::create(Utils::getScreenBounds());
        ASSERT_TRUE(cannon);
        cannon->setHooks(&hooks);
        cannon->setPosition(240, 75);
        scene->addChild(cannon, 2);
        // The hook is a plain pointer, and the RefPtr member keeps the cannon alive behind it.
        hooks.cannon = cannon.get();
    }
    // Copies the queue into a vector so that it can be compared with a literal list.
    std::vector<int> queue() const { return {panel->getQueue().begin(), panel->getQueue().end()}; }

    RefPtr<NextBubble> panel;
    RefPtr<Cannon> cannon;
};

TEST_F(NextBubbleTest, QueueOrderWithPushBackAndEmptyCases) {
    EXPECT_EQ(panel->popBubble(), 0) << "an empty queue gives none";
    // Type 0 stands for no bubble: popping an empty queue returns it, and appending it adds
    // nothing.
    panel->appendBubble(0);
    EXPECT_TRUE(panel->isEmpty());

    panel->appendBubble(3);
    EXPECT_TRUE(panel->getFrontBubble()->isVisible());
    EXPECT_EQ(panel->getFrontBubble()->getType(), 3);
    // The front bubble is visible at once but needs up to 0.25 s to reach its slot.
    world->advance(0.25);
    EXPECT_EQ(panel->getFrontBubble()->getPosition(), panel->getSlotPos());

    // A shot handed back for an item goes to the front and is what shows.
    panel->pushBubble(5);
    EXPECT_EQ(queue(), (std::vector<int>{5, 3}));
    EXPECT_EQ(panel->getFrontBubble()->getType(), 5);
    panel->appendBubble(2);
    EXPECT_EQ(panel->getFrontBubble()->getType(), 5) << "a bubble queued behind stays unseen";

    // The queue is now 5, 3, 2. Popping 5 brings 3 to the front, while the moving sprite takes
    // over the look of the 5 that leaves.
    EXPECT_EQ(panel->popBubble(), 5);
    EXPECT_EQ(panel->getFrontBubble()->getType(), 3);
    EXPECT_TRUE(panel->getMovingBubble()->isVisible());
    EXPECT_EQ(panel->getMovingBubble()->getType(), 5);
    EXPECT_EQ(panel->popBubble(), 3);
    EXPECT_EQ(panel->popBubble(), 2);
    EXPECT_FALSE(panel->getFrontBubble()->isVisible());
    EXPECT_EQ(panel->getFrontBubble()->getType(), 0);
    world->advance(0.25);
    EXPECT_FALSE(panel->getMovingBubble()->isVisible()) << "the leaving bubble fades out";
}

TEST_F(NextBubbleTest, SwitchTradesWithTheCannonAndReloadsIt) {
    cannon->setShootBubble(1);
    cannon->setShootBubbleVisible(true);
    panel->appendBubble(4);
    panel->switchBubble(cannon->getShootBubble());
    // The cannon holds the new type immediately, but its own sprite stays hidden while the moving
    // sprite carries the 4 across. Showing both would draw the bubble twice.
    EXPECT_EQ(cannon->getShootBubble(), 4);
    EXPECT_FALSE(cannon->getShootBubbleSprite()->isVisible());
    EXPECT_EQ(queue(), std::vector<int>{1});
    EXPECT_EQ(panel->getFrontBubble()->getType(), 1);
    EXPECT_EQ(panel->getMovingBubble()->getType(), 4);

    // The flight has ended by 0.25 s, when the cannon's sprite returns and reloading is in
    // progress. It is over half a second later.
    world->advance(0.25);
    EXPECT_TRUE(cannon->getShootBubbleSprite()->isVisible());
    EXPECT_FALSE(panel->getMovingBubble()->isVisible());
    EXPECT_TRUE(cannon->isReloading());
    world->advance(0.5);
    EXPECT_FALSE(cannon->isReloading());

    // Nothing to trade with: the panel is left as it was.
    panel->clearAll();
    // The offered 6 must not enter the empty queue, and the cannon keeps the 4 from the earlier
    // trade.
    panel->switchBubble(6);
    EXPECT_TRUE(panel->isEmpty());
    EXPECT_EQ(cannon->getShootBubble(), 4);
}

TEST_F(NextBubbleTest, SwitchWithoutACannonLosesNothing) {
    // Without a partner the trade is refused as a whole: 4 stays queued and the offered 2 is not
    // stored.
    hooks.cannon = nullptr;
    panel->appendBubble(4);
    panel->switchBubble(2);
    EXPECT_EQ(queue(), std::vector<int>{4});
}

TEST_F(NextBubbleTest, FlagsCounterAndValidation) {
    EXPECT_FALSE(panel->checkAndClearLastBubbleEmptyFlag());
    panel->setLastBubbleEmptyFlag();
    EXPECT_TRUE(panel->checkAndClearLastBubbleEmptyFlag());
    EXPECT_FALSE(panel->checkAndClearLastBubbleEmptyFlag()) << "asking clears it";

    panel->setBubbleCount(17);
    EXPECT_EQ(panel->getCountText()->getString(), "17");
    panel->setBubbleCountWithAnim(16);
    world->step(9);
    // Nine frames in, the counter text is more than 1.3 times its base size. It must settle on
    // exactly the base size, or repeated updates would make it creep.
    EXPECT_GT(panel->getCountText()->getScale(), Utils::getAdaptFontScale(0.7f) * 1.3f);
    world->advance(0.3);
    EXPECT_FLOAT_EQ(panel->getCountText()->getScale(), Utils::getAdaptFontScale(0.7f));

    // Red (1) is gone from the grid; only blue (4) is left.
    panel->appendBubble(1);
    panel->appendBubble(7);
    // Entry i counts the colour i + 1, so the 5 at index 3 stands for type 4. Type 1 has a count
    // of 0 and becomes 4, while 7 lies beyond the six counted colours and is left alone.
    panel->validateBubbles({0, 0, 0, 5, 0, 0});
    EXPECT_EQ(queue(), (std::vector<int>{4, 7}));
    EXPECT_EQ(panel->getFrontBubble()->getType(), 4);

    // The flag is raised again so that clearAll has something to reset besides the queue, the
    // front sprite and the counter.
    panel->setLastBubbleEmptyFlag();
    panel->clearAll();
    EXPECT_TRUE(panel->isEmpty());
    EXPECT_FALSE(panel->getFrontBubble()->isVisible());
    EXPECT_EQ(panel->getCountText()->getString(), "0");
    EXPECT_FALSE(panel->checkAndClearLastBubbleEmptyFlag());
}

TEST_F(NextBubbleTest, ShowAndHideSlideBetweenTheTwoPositions) {
    // On the 480 wide screen the hidden spot lies 79.68 to the left of the shown one and 30 above
    // it.
    const Vec2 hidden = panel->getShownPos() + Vec2(-0.166f * 480, 0.0625f * 480);
    EXPECT_EQ(panel->getHiddenPos(), hidden);
    panel->hide(false);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->getPosition(), hidden);
    panel->show(true);
    EXPECT_TRUE(panel->isVisible());
    world->advance(0.55);
    EXPECT_EQ(panel->getPosition(), panel->getShownPos());
    panel->hide(true);
    // The panel must stay visible while it slides out, so it is checked in mid-slide at 0.25 s and
    // hidden only at 0.55 s.
    world->advance(0.25);
    EXPECT_TRUE(panel->isVisible());
    world->advance(0.3);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_NEAR(panel->getPosition().distance(hidden), 0, 15) << "ends out of view, near the hidden spot";
}

} // namespace
