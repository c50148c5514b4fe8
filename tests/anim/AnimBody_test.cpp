// AnimBody: per-channel delays, where each end mode leaves its property, fades above 1 and clamping,
// the chase move, zero durations and the alpha items taken when the body is attached.
#include "anim/AnimBody.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Each test starts with a bare sprite at the origin and a body attached to it with alpha items on.
// A test starts channels with move, zoom, rotate or fade, then calls Update by hand with chosen
// steps, so elapsed time is known exactly. Results are read on both sides: the node shows what is
// drawn, while the body's own getters give the resting values it will start from next.
class AnimBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        node = Sprite::create();
        body = AnimBody::create();
        body->attach(node, true);
    }
    // The Director is a shared instance, so it is reset after each test to keep state from
    // reaching the next one.
    void TearDown() override { Director::resetForTesting(); }

    // Runs fixed steps until the body stops or `limit` steps were taken; returns the steps run.
    int runToEnd(float dt, int limit = 1000) {
        int steps = 0;
        while (steps < limit && body->Update(dt)) {
            ++steps;
        }
        return steps + 1;
    }

    RefPtr<Sprite> node;
    RefPtr<AnimBody> body;
};

} // namespace

// The delay counts down inside Update and uses up the time it is given. Four steps of 0.25 s
// consume the 1 s delay exactly, so x is still 0 after the fourth, and the fifth step is the first
// to move it: 0.25 of 100 is 25. The zoom has no delay and finishes in the same four steps.
TEST_F(AnimBodyTest, DelayHoldsOnlyItsOwnChannel) {
    body->move(Vec2(0, 0), Vec2(100, 0), 1, AnimBody::Linear, Vec2(), AnimBody::Hold);
    body->zoom(AnimBody::KZoomAxisXY, 1, 2, 1, AnimBody::Linear, 0, AnimBody::Hold);
    body->setDelay(AnimBody::KChannelMove, 1);
    for (int i = 0; i < 4; ++i) {
        body->Update(0.25f);
        EXPECT_EQ(node->getPositionX(), 0) << "step " << i;
    }
    EXPECT_FLOAT_EQ(node->getScaleX(), 2); // the zoom ran from the first frame and is done
    body->Update(0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25);
}

TEST_F(AnimBodyTest, SetDelayTakesOneChannelValueOrANegativeForAll) {
    // 3 is a mask of two channels, not one channel: ignored.
    body->setDelay(3, 5);
    body->move(Vec2(0, 0), Vec2(100, 0), 1, AnimBody::Linear, Vec2(), AnimBody::Hold);
    body->Update(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);

    // A delay set before the channel starts stays, and a negative channel delays all four.
    body->setDelay(-1, 0.5f);
    // Starting the channels must not clear the 0.5 s delay. The first 0.5 s step is spent on it,
    // the second brings both channels to half: 50 of 100 and 45 of 90 degrees.
    body->move(Vec2(0, 0), Vec2(100, 0), 1, AnimBody::Linear, Vec2(), AnimBody::Hold);
    body->rotate(0, 90, 1, AnimBody::Linear, 0, AnimBody::Hold);
    body->Update(0.5f);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(node->getRotation(), 0);
    body->Update(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);
    EXPECT_FLOAT_EQ(node->getRotation(), 45);
}

namespace {
// One row of the end mode tables. PingPong is an ease and not an end mode, so those rows pair it
// with Once. The unit of the expected value depends on the table: x for moves, scale for zooms,
// degrees for turns and a 0 to 1 alpha for fades.
struct EndCase {
    const char* name;
    int endMode;
    int ease;
    float expected; // the channel's property after the end (moves: x)
    bool stillRunning;
};
} // namespace

// A move 0 → 100 over 1 s in steps of 0.3 s: the last frame inside the time is at 90.
TEST_F(AnimBodyTest, WhereEachEndModeLeavesAMove) {
    // Three steps reach 0.9 s and the fourth, at 1.2 s, passes the end. Once writes nothing on
    // that step, so x stays at 90, while Hold writes the target. Loop drops the 0.2 s of excess:
    // it restarts at 0 and not at 20. Ping-pong does write on its ending step, putting the move
    // back on its start value.
    const EndCase cases[] = {
        {"once leaves the last frame", AnimBody::Once, AnimBody::Linear, 90, false},
        {"1 is once too", 1, AnimBody::Linear, 90, false},
        {"hold lands on the target", AnimBody::Hold, AnimBody::Linear, 100, false},
        {"loop starts over", AnimBody::Loop, AnimBody::Linear, 0, true},
        {"ping-pong ends where it began", AnimBody::Once, AnimBody::PingPong, 0, false},
        {"hide at end keeps the last frame", AnimBody::HideAtEnd, AnimBody::Linear, 90, false},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        node->setVisible(true);
        // Attaching again resets the channels, so the loop case, which is still running when its
        // round ends, does not reach into the next one.
        body->attach(node, true);
        body->move(Vec2(0, 0), Vec2(100, 0), 1, c.ease, Vec2(), c.endMode);
        for (int i = 0; i < 3; ++i) {
            body->Update(0.3f);
        }
        EXPECT_EQ(body->Update(0.3f), c.stillRunning);
        EXPECT_NEAR(node->getPositionX(), c.expected, 1e-4f);
        // The resting position has to follow the node in every mode, since later moves such as a
        // chase start from it.
        EXPECT_NEAR(body->getPos().x, c.expected, 1e-4f);
        EXPECT_EQ(node->isVisible(), c.endMode != AnimBody::HideAtEnd);
    }
}

TEST_F(AnimBodyTest, WhereEachEndModeLeavesAZoomARotationAndAFade) {
    // With steps of 0.6 s the last frame inside the time is at 0.6 and the second step ends the
    // channel. For a zoom from 2 to 3 that last frame is 2.6, yet Once does not leave it there as
    // a move would.
    const EndCase zooms[] = {
        // A plain zoom is a pulse: the node returns to the resting scale.
        {"zoom once", AnimBody::Once, AnimBody::Linear, 1, false},
        {"zoom hold", AnimBody::Hold, AnimBody::Linear, 3, false},
        {"zoom loop", AnimBody::Loop, AnimBody::Linear, 2, true},
    };
    for (const EndCase& c : zooms) {
        SCOPED_TRACE(c.name);
        // The scale must be put back before attaching, because attach takes it as the base for
        // zooms. Left at 3 by the hold case, it would turn the loop case's expected 2 into 6.
        node->setScale(1);
        body->attach(node, true);
        body->zoom(AnimBody::KZoomAxisXY, 2, 3, 1, c.ease, 0, c.endMode);
        body->Update(0.6f);
        EXPECT_EQ(body->Update(0.6f), c.stillRunning);
        EXPECT_FLOAT_EQ(node->getScaleX(), c.expected);
        EXPECT_FLOAT_EQ(node->getScaleY(), c.expected);
    }
    // The hold case leaves the node at 100 degrees and the next attach takes that as the resting
    // angle. Ping-pong still ends at 0, so a rotation goes back to its own start value and not to
    // the angle it was attached at.
    const EndCase turns[] = {
        {"rotate once", AnimBody::Once, AnimBody::Linear, 60, false},
        {"rotate hold", AnimBody::Hold, AnimBody::Linear, 100, false},
        {"rotate ping-pong", AnimBody::Once, AnimBody::PingPong, 0, false},
    };
    for (const EndCase& c : turns) {
        SCOPED_TRACE(c.name);
        body->attach(node, true);
        body->rotate(0, 100, 1, c.ease, 0, c.endMode);
        body->Update(0.6f);
        EXPECT_EQ(body->Update(0.6f), c.stillRunning);
        EXPECT_FLOAT_EQ(node->getRotation(), c.expected);
        EXPECT_FLOAT_EQ(body->getCurAngle(), c.expected);
    }
    // HideAtEnd differs by channel: a move keeps its last frame, but a fade lands on its target of
    // 0 before the node is hidden. Once leaves the value of the 0.6 s frame, 0.4, which gives an
    // opacity of 102.
    const EndCase fades[] = {
        {"fade once", AnimBody::Once, AnimBody::Linear, 0.4f, false},
        {"fade hold", AnimBody::Hold, AnimBody::Linear, 0, false},
        {"fade hide at end", AnimBody::HideAtEnd, AnimBody::Linear, 0, false},
    };
    for (const EndCase& c : fades) {
        SCOPED_TRACE(c.name);
        // Attach records the current opacity as the sprite's own, so it is restored first.
        // Otherwise the 102 left by the first case would become full alpha for the second.
        node->setOpacity(255);
        node->setVisible(true);
        body->attach(node, true);
        body->fade(1, 0, 1, c.ease, 0, c.endMode);
        body->Update(0.6f);
        EXPECT_EQ(body->Update(0.6f), c.stillRunning);
        EXPECT_FLOAT_EQ(body->getAlpha(), c.expected);
        EXPECT_EQ(node->getOpacity(), std::lround(255 * c.expected));
        EXPECT_EQ(node->isVisible(), c.endMode != AnimBody::HideAtEnd);
    }
}

// The ease climbs to the target in the first half and falls back in the second. At 0.5 s the
// factor is 1.5, and 2 × 1.5 is 3; at 0.75 s it is halfway back at 1.25, giving 2.5. The end mode
// 1 is the same as Once.
TEST_F(AnimBodyTest, PingPongZoomPeaksAtHalfTimeAndEndsOnTheRestingScale) {
    node->setScale(2); // the attached scale is the base every zoom multiplies
    body->attach(node, true);
    body->zoom(AnimBody::KZoomAxisXY, 1, 1.5f, 1, AnimBody::PingPong, 0, 1);
    body->Update(0.5f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 3);
    body->Update(0.25f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.5f);
    EXPECT_FALSE(body->Update(0.5f));
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2);
}

// Axis 0 scales x, 1 scales y, any negative value tried scales both and 2 scales neither. There is
// no Update here: the zoom shows its start value as soon as it is called.
TEST_F(AnimBodyTest, ZoomAxisPicksTheScaledAxes) {
    const struct {
        int axis;
        float x, y;
    } cases[] = {{-1, 2, 2}, {0, 2, 1}, {1, 1, 2}, {2, 1, 1}, {-7, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        node->setScale(1);
        body->attach(node, true);
        body->zoom(c.axis, 2, 2, 1, AnimBody::Linear, 0, AnimBody::Hold);
        EXPECT_FLOAT_EQ(node->getScaleX(), c.x);
        EXPECT_FLOAT_EQ(node->getScaleY(), c.y);
    }
}

TEST_F(AnimBodyTest, FadeAboveOneStaysOpaqueUntilItComesBelowOne) {
    auto child = Sprite::create();
    child->setOpacity(100);
    node->addChild(child);
    node->setOpacity(200);
    body->attach(node, true);
    // The start value is applied unclamped: every item doubles, capped at 255.
    body->fade(2, 0, 0.8f, AnimBody::Linear, 0, AnimBody::Hold);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(child->getOpacity(), 200);
    // The first frame clamps to 1: items back at their own opacity for the first half.
    body->Update(0.2f);
    // A quarter of the 0.8 s has passed, so the raw value is 1.5. Without the clamp the sprites
    // would be at 255 and 150.
    EXPECT_EQ(node->getOpacity(), 200);
    EXPECT_EQ(child->getOpacity(), 100);
    EXPECT_FLOAT_EQ(body->getAlpha(), 1);
    body->Update(0.4f); // value 0.5
    EXPECT_EQ(node->getOpacity(), 100);
    EXPECT_EQ(child->getOpacity(), 50);
}

// The factor multiplies the opacity recorded at attach, 128, and not the current one. That is why
// 2 after 0.5 gives 256 before the cap and not 128.
TEST_F(AnimBodyTest, SetAlphaScalesEachItemsOwnOpacity) {
    node->setOpacity(128);
    body->attach(node, true);
    body->setAlpha(0.5f);
    EXPECT_EQ(node->getOpacity(), 64);
    body->setAlpha(2); // 256, capped
    EXPECT_EQ(node->getOpacity(), 255);
    body->setAlphaEx(0);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_FLOAT_EQ(body->getAlpha(), 2); // setAlphaEx leaves the resting value
    // The node is already at 0, so this shows that a NaN factor does not make it visible.
    body->setAlphaEx(std::nanf(""));
    EXPECT_EQ(node->getOpacity(), 0);
}

// Attaching with false collects no sprites, so a fade has nothing to act on and its channel is not
// even started. setAlpha is dropped as well, and the resting alpha stays 1.
TEST_F(AnimBodyTest, WithoutAlphaItemsFadesAndAlphaAreIgnored) {
    node->setOpacity(200);
    body->attach(node, false);
    body->fade(0, 1, 1, AnimBody::Linear, 0, AnimBody::Hold);
    EXPECT_FALSE(body->isAnimating());
    EXPECT_EQ(body->getChannels(), 0);
    body->setAlpha(0.5f);
    EXPECT_EQ(node->getOpacity(), 200);
    EXPECT_FLOAT_EQ(body->getAlpha(), 1);
}

TEST_F(AnimBodyTest, AlphaItemsAreTheSpritesUnderTheNodeWhenAttached) {
    auto plain = Node::create();
    auto deep = Sprite::create();
    auto sibling = Sprite::create();
    plain->addChild(deep);
    node->addChild(plain);
    node->addChild(sibling);
    deep->setOpacity(90);
    body->attach(node, true);

    // Items follow the tree depth first: the node itself, then each child's subtree in order.
    // Their alpha is kept on the 0 to 255 scale.
    const auto& items = body->getAlphaItems();
    ASSERT_EQ(items.size(), 3u); // the plain node is no item, its sprite child is
    EXPECT_EQ(items[0]->getSprite(), node.get());
    EXPECT_EQ(items[1]->getSprite(), deep.get());
    EXPECT_EQ(items[2]->getSprite(), sibling.get());
    EXPECT_FLOAT_EQ(items[1]->getAlpha(), 90);

    // A sprite added later is not faded; a removed one no longer shows but is still safe to fade.
    auto late = Sprite::create();
    node->addChild(late);
    node->removeChild(sibling);
    Sprite* removed = sibling.get();
    // The parent and the test have both let go of the sprite, so the raw pointer stays valid just
    // through the body's item. 127.5 rounds up to 128.
    sibling = nullptr;
    body->setAlpha(0.5f);
    EXPECT_EQ(late->getOpacity(), 255);
    EXPECT_EQ(deep->getOpacity(), 45);
    EXPECT_EQ(removed->getOpacity(), 128);
}

TEST_F(AnimBodyTest, ChaseClosesInByAGrowingShareOfWhatIsLeft) {
    body->move(Vec2(0, 0), Vec2(100, 0), 1, AnimBody::Chase, Vec2(2, 0), AnimBody::Once);
    // The share taken on each step is the rate times the elapsed time, here 2 × 0.1, 0.2 and 0.3.
    // So 0.2 of 100 gives 20, 0.4 of the remaining 80 gives 52, and 0.6 of the remaining 48 gives
    // 80.8.
    const float expected[] = {20, 52, 80.8f};
    for (float x : expected) {
        body->Update(0.1f);
        EXPECT_NEAR(node->getPositionX(), x, 1e-3f);
    }
    // The share is not clamped: a fast chase overshoots.
    node->setPosition(0, 0);
    // The chase starts from the resting position, so the body has to take the node's new 0 before
    // it runs. The share is then 20 × 0.1 = 2, twice the distance.
    body->attach(node, true);
    body->move(Vec2(0, 0), Vec2(100, 0), 1, AnimBody::Chase, Vec2(20, 0), AnimBody::Once);
    body->Update(0.1f);
    EXPECT_NEAR(node->getPositionX(), 200, 1e-3f);
}

TEST_F(AnimBodyTest, ChaseStartsFromTheRestingPosition) {
    node->setPosition(50, 0);
    body->attach(node, true);
    // The start value is shown at once, but the chase closes in from where the body rests.
    body->move(Vec2(0, 0), Vec2(100, 0), 1, AnimBody::Chase, Vec2(2, 0), AnimBody::Once);
    EXPECT_EQ(node->getPositionX(), 0);
    body->Update(0.1f);
    // 0.2 of the 50 left between 50 and 100 gives 60. Starting from the shown 0 would have given
    // 20.
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3f);
}

// With no duration there is no end to reach, so Hold never jumps to its target and the node stays
// on the start value. A caller has to stop such a channel itself.
TEST_F(AnimBodyTest, ZeroDurationRunsUntilCleared) {
    body->move(Vec2(5, 5), Vec2(100, 0), 0, AnimBody::Linear, Vec2(), AnimBody::Hold);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(body->Update(1));
    }
    EXPECT_EQ(node->getPosition(), Vec2(5, 5));
    EXPECT_TRUE(body->isAnimating(AnimBody::KChannelMove));
    body->clearAnimation();
    EXPECT_FALSE(body->isAnimating());
    EXPECT_FALSE(body->Update(1));
}

// A mask does not mean "any of these": the first channel it names, in the body's order, decides
// alone. An idle channel reports minus infinity, which compares as less than any real progress,
// and a mask naming no channel reports 0.
TEST_F(AnimBodyTest, ProgressAndStateFollowTheFirstChannelInTheMask) {
    body->zoom(AnimBody::KZoomAxisXY, 1, 2, 2, AnimBody::Linear, 0, AnimBody::Hold);
    body->Update(0.5f);
    EXPECT_FLOAT_EQ(body->getAnimProgress(AnimBody::KChannelZoom), 0.25f);
    // Move comes first in the order, and it is idle.
    EXPECT_FALSE(body->isAnimating(AnimBody::KChannelMove | AnimBody::KChannelZoom));
    EXPECT_TRUE(body->isAnimating(AnimBody::KChannelZoom | AnimBody::KChannelFade));
    EXPECT_TRUE(std::isinf(body->getAnimProgress(AnimBody::KChannelMove | AnimBody::KChannelZoom)));
    EXPECT_LT(body->getAnimProgress(AnimBody::KChannelMove), -1e30f);
    EXPECT_EQ(body->getAnimProgress(0x10), 0);
    EXPECT_FALSE(body->isAnimating(0x10));
}

// The move ends at 0.6 s, but hiding waits until no channel runs, at 1.2 s. It does not matter
// that the rotation, which ends last, is set to Once.
TEST_F(AnimBodyTest, AnyHideAtEndModeHidesTheNodeWhenTheWholeBodyStops) {
    body->move(Vec2(), Vec2(10, 0), 0.5f, AnimBody::Linear, Vec2(), AnimBody::HideAtEnd);
    body->rotate(0, 10, 1, AnimBody::Linear, 0, AnimBody::Once);
    body->Update(0.6f);
    EXPECT_TRUE(node->isVisible()); // the rotation still runs
    EXPECT_FALSE(body->Update(0.6f));
    EXPECT_FALSE(node->isVisible());
}

TEST_F(AnimBodyTest, AttachTakesTheNodesRestingValuesAndResetsChannels) {
    body->move(Vec2(), Vec2(1, 1), 1, AnimBody::Linear, Vec2(), AnimBody::Loop);
    node->setPosition(10, 20);
    node->setRotation(30);
    node->setScaleX(2);
    node->setScaleY(3);
    body->attach(node, true);
    EXPECT_FALSE(body->isAnimating());
    EXPECT_EQ(body->getPos(), Vec2(10, 20));
    EXPECT_EQ(body->getCurAngle(), 30);
    // setScale multiplies the attached scale of (2, 3).
    body->setScale(1.5f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 3);
    EXPECT_FLOAT_EQ(node->getScaleY(), 4.5f);
    // This replaces the base itself. Had it stayed at (2, 3), the zoom below would give a y scale
    // of 6.
    body->setAbsoluteScale(Vec2(1, 1));
    body->zoom(AnimBody::KZoomAxisXY, 2, 2, 1, AnimBody::Linear, 0, AnimBody::Hold);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2);
    body->setPos(Vec2(7, 8));
    EXPECT_FALSE(body->isAnimating());
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
}

TEST(AnimBodyDetached, ChannelsRunWithoutANode) {
    auto body = AnimBody::create();
    body->attach(nullptr, true);
    body->move(Vec2(), Vec2(10, 0), 1, AnimBody::Linear, Vec2(), AnimBody::Hold);
    body->fade(1, 0, 1, AnimBody::Linear, 0, AnimBody::Hold); // no items: ignored
    body->setAbsoluteScale(Vec2(2, 2));
    EXPECT_TRUE(body->Update(0.5f));
    EXPECT_FLOAT_EQ(body->getAnimPos().x, 5);
    // Elapsed time equal to the duration already ends the channel, so two steps of 0.5 s are
    // enough.
    EXPECT_FALSE(body->Update(0.5f));
    EXPECT_FLOAT_EQ(body->getPos().x, 10);
}

TEST(AnimBodyDetached, AttachingToNothingLetsGoOfTheOldNode) {
    auto node = Sprite::create();
    auto body = AnimBody::create();
    body->attach(node, true);
    body->attach(nullptr, true);
    EXPECT_EQ(body->getNode(), nullptr);
    EXPECT_TRUE(body->getAlphaItems().empty());
    node->setPosition(3, 4);
    // The body can still run channels, but they must no longer reach the node it was attached to
    // before.
    body->move(Vec2(), Vec2(10, 0), 1, AnimBody::Linear, Vec2(), AnimBody::Hold);
    body->Update(1);
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
}
