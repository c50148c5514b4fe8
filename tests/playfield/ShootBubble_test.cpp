// The bubble in flight: its slow-down, and the landing it reports once, at the end of its path.
#include "playfield/ShootBubble.h"

#include "ShooterFixture.h"

using namespace engine;
using shooter_test::ShooterTest;

namespace {

// Fires bubbles along prepared paths and checks their speed, their landing and where they end up.
// A path is built first, then the bubble gets its hooks, joins the scene and is shot. Landings are
// recorded by the hooks, which also give access to the grid. The clock is then advanced past the
// end of the flight, and sometimes further, to show that nothing is reported twice.
constexpr float kR = 20.52f;
// The side margin of 14.28 plus one radius puts the lines for the bubble's centre at x = 34.8 and
// x = 445.2.
const Rect kWalls(14.28f + kR, 0, 480 - 2 * (14.28f + kR), 800);

class ShootBubbleTest : public ShooterTest {
protected:
    void SetUp() override {
        ShooterTest::SetUp();
        path = ShootPath::create(scene, Vec2(240, 75), 4.104f, 400, 4);
        ASSERT_TRUE(path);
        grid = BubbleGroup::create(10, 11, false, kR, 740, 740 - 9.5f * kR * 1.732f,
                                   "map_game_elements.pvr.ccz", false);
        grid->setOrigin(Vec2(14.28f, 740));
        scene->addChild(grid, 3);
        hooks.grid = grid.get();
    }
    // The tag 1000 is what the landing test later searches for to see whether a shot is still in
    // the air.
    RefPtr<ShootBubble> fire(int type, float speed) {
        RefPtr<ShootBubble> b = ShootBubble::create(type);
        b->setHooks(&hooks);
        scene->addChild(b, 0, 1000);
        b->shoot(Vec2(240, 75), path, speed);
        return b;
    }
    RefPtr<ShootPath> path;
    RefPtr<BubbleGroup> grid;
};

TEST_F(ShootBubbleTest, SlowsDownByThirtyPercentOverAboutASecond) {
    path->createPath(Utils::angleToDir(90), kWalls, nullptr); // runs out of samples far above
    RefPtr<ShootBubble> b = fire(1, 700);
    // The lower limit is 70 percent of the starting speed: 700 x 0.7 = 490.
    EXPECT_FLOAT_EQ(b->getMinSpeed(), 490);
    world->advance(0.5);
    // The 210 units to lose go at 0.9 of that amount per second, so half a second costs 94.5 and
    // leaves 605.5. The limit is reached after about 1.1 s, well before the next check.
    EXPECT_NEAR(b->getSpeed(), 700 - 210 * 0.9f * 0.5f, 0.5f);
    world->advance(1.5);
    EXPECT_FLOAT_EQ(b->getSpeed(), 490);
}

TEST_F(ShootBubbleTest, LandsOnceInTheCellAtTheEndOfItsPath) {
    for (int x = 0; x < 11; ++x) {
        grid->setBubble(2, x, 0);
    }
    path->createPath(Utils::angleToDir(80), kWalls, grid);
    ASSERT_EQ(path->getEndType(), ShootPath::KEndGrid);
    // The expected cells are read now because the path object is rebuilt while the bubble is
    // flying.
    const Vec2 end = grid->worldPointToGrid(path->getPoints().back());
    const Cell landing{static_cast<int>(end.x), static_cast<int>(end.y)};
    const Cell hit = grid->getGrid().fromIdx(path->getHitBubbleIdx());
    RefPtr<ShootBubble> b = fire(4, 2.2f * 480);

    // Changing the shown path after the shot leaves the flight alone: the bubble keeps its own copy.
    path->createPath(Utils::angleToDir(120), kWalls, grid);

    world->advance(0.3);
    EXPECT_EQ(b->getParent(), scene.get()) << "still in the air";
    EXPECT_TRUE(hooks.landings.empty());
    world->advance(1.0);
    ASSERT_EQ(hooks.landings.size(), 1u);
    EXPECT_TRUE(hooks.landings[0].placed);
    EXPECT_EQ(hooks.landings[0].type, 4);
    EXPECT_EQ(hooks.landings[0].gridPos, landing);
    EXPECT_EQ(hooks.landings[0].hitGridPos, hit);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(scene->getChildByTag(1000), nullptr) << "no shot is in the air any more";
    // One more second without a second entry shows that the landing is not repeated.
    world->advance(1.0);
    EXPECT_EQ(hooks.landings.size(), 1u);
}

TEST_F(ShootBubbleTest, CeilingLandingReportsNoHitCell) {
    path->createPath(Utils::angleToDir(90), kWalls, grid);
    // The returned reference may be dropped, since the scene holds the bubble during its flight.
    fire(3, 1000);
    world->advance(1.5);
    ASSERT_EQ(hooks.landings.size(), 1u);
    EXPECT_EQ(hooks.landings[0].gridPos, (Cell{5, 0}));
    // Nothing was touched on the way, so the hit cell keeps its default value.
    EXPECT_EQ(hooks.landings[0].hitGridPos, Cell{});
}

TEST_F(ShootBubbleTest, APathWithoutContactLeavesTheBubbleRestingAtItsEnd) {
    // Without a grid to reach, a short path runs out of samples.
    RefPtr<ShootPath> shortPath = ShootPath::create(nullptr, Vec2(240, 75), 4.104f, 20, 0);
    shortPath->createPath(Utils::angleToDir(90), kWalls, nullptr);
    ASSERT_EQ(shortPath->getEndType(), ShootPath::KEndNone);
    RefPtr<ShootBubble> b = ShootBubble::create(1);
    b->setHooks(&hooks);
    scene->addChild(b);
    b->shoot(Vec2(240, 75), shortPath, 600);
    // The 20 samples span 19 x 4.104, about 78 units, which the shot covers long before the second
    // is over.
    world->advance(1.0);
    EXPECT_EQ(b->getPosition(), shortPath->getPoints().back());
    EXPECT_EQ(b->getParent(), scene.get());
    EXPECT_TRUE(hooks.landings.empty());
}

} // namespace
