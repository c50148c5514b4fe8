// The buckets: which slot catches a bubble, what it is worth, and the glow and label it sets off.
#include "playfield/ScoreBucket.h"

#include "ShooterFixture.h"
#include "playfield/BounceBubble.h"

using namespace engine;
using shooter_test::ShooterTest;

namespace {

// Drops bubbles into the buckets and reads the outcome from two places: the points recorded by the
// hooks and the sprites and labels of the slot. The bucket and the bubbles share one layer and one
// hooks object, through which a falling bubble gets to the bucket. Five slots, numbered 0 to 4
// from the left, are worth 100, 500, 1000, 500 and 100.
class ScoreBucketTest : public ShooterTest {
protected:
    void SetUp() override {
        ShooterTest::SetUp();
        layer = Node::create();
        scene->addChild(layer);
        bucket = ScoreBucket::create(layer, 9, 12, 11);
        ASSERT_TRUE(bucket);
        bucket->setHooks(&hooks);
        layer->addChild(bucket, 9);
        hooks.bucket = bucket.get();
    }
    // Both vectors point downwards and the default height is 60, so the bubble reaches the buckets
    // within the 0.6 s that the tests wait.
    RefPtr<BounceBubble> drop(float x, float y = 60) {
        RefPtr<BounceBubble> b = BounceBubble::create(1, 20.52f, Vec2(0, -100), Vec2(0, -300));
        b->setHooks(&hooks);
        b->setPosition(x, y);
        layer->addChild(b, 10);
        return b;
    }

    RefPtr<Node> layer;
    RefPtr<ScoreBucket> bucket;
};

TEST_F(ScoreBucketTest, SlotsAcrossTheScreenAndTheirValues) {
    struct Case {
        float share;
        int points;
    };
    const Case cases[] = {{0.02f, 100}, {0.1f, 100}, {0.3f, 500}, {0.5f, 1000},
                          {0.7f, 500},  {0.9f, 100}, {0.99f, 100}};
    for (const Case& c : cases) {
        // Clearing the record lets the size check prove that this one bubble was reported exactly
        // once.
        hooks.bucketPoints.clear();
        RefPtr<BounceBubble> b = drop(c.share * 480);
        world->advance(0.6);
        ASSERT_EQ(hooks.bucketPoints.size(), 1u) << c.share;
        EXPECT_EQ(hooks.bucketPoints[0], c.points) << c.share;
        EXPECT_TRUE(b->isCollected());
    }
    // Positions outside the screen are clamped to the outermost slots instead of giving an invalid
    // index.
    EXPECT_EQ(bucket->getSlotAt(-50), 0);
    EXPECT_EQ(bucket->getSlotAt(900), 4);
    // The centre of slot 0 is at 240 - 186 = 54.
    EXPECT_NEAR(bucket->getSlotX(0), 240 - 0.3875f * 480, 1e-3f);
}

TEST_F(ScoreBucketTest, CatchAddsTheBumperPointsAndSetsOffTheEffects) {
    auto group = BumperGroup::create();
    group->createBumperPlaceHolder(Vec2(240, 300));
    Bumper* bumper = group->setBumper(0, BumperType::Normal, false);
    RefPtr<BounceBubble> b = drop(240);
    // The bumper hits are made by hand, worth 50 and then 100. Together with the 1000 of the
    // middle slot they give the 1150 expected below.
    b->hitBumper(bumper); // 50
    b->hitBumper(bumper); // 100
    world->advance(0.6);
    ASSERT_EQ(hooks.bucketPoints, std::vector<int>{1150});

    EXPECT_TRUE(bucket->getGlow(2)->isVisible());
    EXPECT_LT(bucket->getBack(2)->getScaleY(), 1) << "still springing back from the squash";
    // The squash works on the height alone, so the width must not move even in the middle of it.
    EXPECT_FLOAT_EQ(bucket->getBack(2)->getScaleX(), 1);
    const auto& labels = bucket->getLabelPool(2);
    ASSERT_FALSE(labels.empty());
    EXPECT_TRUE(labels[0]->isVisible());
    EXPECT_EQ(labels[0]->getString(), "1150");
    // The label hangs on the layer given to create, not on the bucket itself.
    EXPECT_EQ(labels[0]->getParent(), layer.get());

    world->advance(1.2);
    EXPECT_FALSE(bucket->getGlow(2)->isVisible()) << "the glow fades out after 0.7 s";
    EXPECT_FALSE(labels[0]->isVisible());
    EXPECT_FLOAT_EQ(bucket->getBack(2)->getScaleY(), 1);
}

TEST_F(ScoreBucketTest, OnlyADescendingBubbleLowEnoughIsCaught) {
    RefPtr<BounceBubble> rising = drop(240, 1);
    rising->setSpeed(Vec2(0, 50));
    // The clock does not run in this test, so speed and height alone decide. At height 1 the
    // bubble is refused while rising and accepted once it descends.
    EXPECT_FALSE(bucket->isFallingBucket(rising));
    rising->setSpeed(Vec2(0, -50));
    EXPECT_TRUE(bucket->isFallingBucket(rising));
    // The limit is 0.0063 x 480 = 3.024, and half a unit above it is already too high.
    rising->setPosition(240, 0.0063f * 480 + 0.5f);
    EXPECT_FALSE(bucket->isFallingBucket(rising));
    EXPECT_FALSE(bucket->isFallingBucket(nullptr));
}

TEST_F(ScoreBucketTest, ScoreLabelScalesWithThePoints) {
    const float base = Utils::getAdaptFontScale(0.7f);
    // Values on both sides of each step fix the limits: 3999 keeps the base size, 4000 gets 1.2
    // times, and 8000 gets 1.4 times.
    const std::pair<int, float> cases[] = {
        {100, 1.0f}, {3999, 1.0f}, {4000, 1.2f}, {7999, 1.2f}, {8000, 1.4f}};
    for (auto [points, scale] : cases) {
        bucket->playGlowAndScoreEffect(1, points);
        const auto& label = bucket->getLabelPool(1)[0];
        EXPECT_EQ(label->getString(), std::to_string(points));
        EXPECT_FLOAT_EQ(label->getScale(), base * scale) << points;
        // The wait lets the label finish, so the next round can use the same first pool entry
        // again.
        world->advance(1.0);
    }
}

} // namespace
