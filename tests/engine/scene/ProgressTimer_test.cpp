// Bar progress timers: the revealed box for midpoints and rates, and cropping that cuts texture too.
#include "engine/scene/ProgressTimer.h"

#include "engine/render/RenderFixtures.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace renderfixtures;

namespace {

TEST(ProgressTimer, TheBarGrowsFromItsMidpointAlongItsRate) {
    testsupport::TestWorld world{200, 200, 200, 200};
    RefPtr<ProgressTimer> t =
        ProgressTimer::create(Sprite::createWithTexture(Texture::createWithImage(solid(4, 4, kRed))));
    ASSERT_TRUE(t);
    struct Case {
        Vec2 midpoint, rate;
        float percent;
        Vec2 min, max;
    };
    const std::vector<Case> cases = {
        {{0, 0.5f}, {1, 0}, 25, {0, 0}, {0.25f, 1}}, // horizontal, from the left
        {{0.5f, 0}, {0, 1}, 60, {0, 0}, {1, 0.6f}},  // vertical, from the bottom
        {{1, 0.5f}, {1, 0}, 30, {0.7f, 0}, {1, 1}},  // from the right
        {{0.5f, 0.5f}, {1, 1}, 50, {0.25f, 0.25f}, {0.75f, 0.75f}},
        {{0, 0.5f}, {1, 0}, 150, {0, 0}, {1, 1}}, // clamped to 100
    };
    for (const Case& c : cases) {
        t->setMidpoint(c.midpoint);
        t->setBarChangeRate(c.rate);
        t->setPercentage(c.percent);
        Vec2 lo, hi;
        t->getRevealedBounds(lo, hi);
        EXPECT_NEAR(lo.x, c.min.x, 1e-5) << c.percent;
        EXPECT_NEAR(lo.y, c.min.y, 1e-5) << c.percent;
        EXPECT_NEAR(hi.x, c.max.x, 1e-5) << c.percent;
        EXPECT_NEAR(hi.y, c.max.y, 1e-5) << c.percent;
    }
}

TEST(ProgressTimer, DrawsOnlyTheRevealedPartWithItsOwnTexels) {
    testsupport::TestWorld world{200, 200, 200, 200};
    RefPtr<Sprite> s = Sprite::createWithTexture(Texture::createWithImage(quadrants(20, 20)));
    RefPtr<ProgressTimer> t = ProgressTimer::create(s);
    t->setPosition(100, 100);
    t->setScale(4); // 80x80 from (60, 60)
    t->setMidpoint({0, 0.5f});
    t->setBarChangeRate({1, 0});
    t->setPercentage(50);
    Picture p = drawNode(world.renderer(), t);
    // The left half shows the picture's left half (red over blue), not the whole picture squeezed.
    EXPECT_TRUE(near(p.at({70, 120}), kRed));
    EXPECT_TRUE(near(p.at({95, 120}), kRed));
    EXPECT_TRUE(near(p.at({95, 80}), kBlue));
    EXPECT_TRUE(near(p.at({110, 120}), kClear));

    t->setPercentage(0);
    drawNode(world.renderer(), t);
    EXPECT_EQ(world.renderer().getDrawCallCount(), 0);
}

} // namespace
