// The shot's path: wall bounces and their symmetry, landing cells, lookups along the path and the aim dots.
#include "playfield/ShootPath.h"

#include "ShooterFixture.h"
#include "playfield/GridBubble.h"

#include <cmath>

using namespace engine;
using shooter_test::ShooterTest;

namespace {

// Builds shot paths for chosen angles and checks the sampled points, the landing cell and the
// previews drawn from them. A path starts at the cannon, advances in fixed steps, turns back at
// the walls and ends either in a grid cell or when its samples run out. createPath replaces the
// earlier result, so tests that compare two paths copy the first one. The last part sweeps many
// angles over dense layouts, where grazing shots are the hard case.
constexpr float kStep = 4.104f;
// One cell is two radii wide, 41.04, which is also ten path steps.
constexpr float kR = 20.52f;
const Vec2 kCannon(240, 75);
// The play field's walls narrowed by one radius, as the game passes them.
const Rect kWalls(14.28f + kR, 0, 480 - 2 * (14.28f + kR), 800);

class ShootPathTest : public ShooterTest {
protected:
    void SetUp() override {
        ShooterTest::SetUp();
        path = ShootPath::create(scene, kCannon, kStep, 400, 4);
        ASSERT_TRUE(path);
        scene->addChild(path, 1);
    }
    RefPtr<BubbleGroup> makeGrid(bool halfAlign) {
        RefPtr<BubbleGroup> grid = BubbleGroup::create(10, 11, halfAlign, kR, 740, 740 - 9.5f * kR * 1.732f,
                                                       "map_game_elements.pvr.ccz", false);
        grid->setOrigin(Vec2(14.28f, 740));
        scene->addChild(grid, 3);
        return grid;
    }
    // Angles are in degrees, with 90 straight up and larger values leaning left. A null grid
    // leaves walls as the only obstacles.
    void shoot(float degrees, BubbleGroup* grid) {
        path->createPath(Utils::angleToDir(degrees), kWalls, grid);
    }
    // Relies on the last point being the centre of the landing cell, so it has a meaning only
    // after a shot that reached the grid.
    Vec2 landingCell(BubbleGroup* grid) const { return grid->worldPointToGrid(path->getPoints().back()); }

    RefPtr<ShootPath> path;
};

TEST_F(ShootPathTest, StraightUpAnEmptyGridReachesTheCeiling) {
    RefPtr<BubbleGroup> grid = makeGrid(false);
    shoot(90, grid);
    EXPECT_EQ(path->getEndType(), ShootPath::KEndGrid);
    // An index of -1 means that the ceiling stopped the shot and no bubble was touched.
    EXPECT_EQ(path->getHitBubbleIdx(), -1);
    EXPECT_EQ(landingCell(grid), Vec2(5, 0));
    EXPECT_EQ(path->getPoints().back(), grid->gridToWorldPoint(5, 0))
        << "the last point is the cell's centre";
    EXPECT_EQ(path->getPoints().front(), kCannon);

    path->setShootBubble(2);
    path->updateAimDots(true);
    EXPECT_TRUE(path->getAttachPreview()->isVisible());
    EXPECT_EQ(path->getAttachPreview()->getPosition(), grid->gridToWorldPoint(5, 0));
    EXPECT_EQ(path->getAttachPreview()->getType(), 2);
    EXPECT_FALSE(path->getHitPreview()->isVisible());
    // One dot per cell width up to the landing point: 647 units of path hold 15 of them.
    int shown = 0;
    for (const auto& dot : path->getDots()) {
        shown += dot->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(path->getDots().size(), 45u);
    // Truncation drops the unfinished cell width at the end, so no dot is drawn past the landing
    // point.
    EXPECT_EQ(shown, static_cast<int>((grid->gridToWorldPoint(5, 0).y - kCannon.y) / 41.04f));
    // Dots begin one cell width ahead of the cannon, not on it.
    EXPECT_NEAR(path->getDots()[0]->getPositionY(), kCannon.y + 41.04f, 1e-3f);

    path->updateAimDots(false);
    EXPECT_FALSE(path->getAttachPreview()->isVisible());
    EXPECT_FALSE(path->getDots()[0]->isVisible());
}

TEST_F(ShootPathTest, HitGhostShowsTheTouchedBubble) {
    RefPtr<BubbleGroup> grid = makeGrid(false);
    for (int x = 0; x < 11; ++x) {
        // Only column 5 gets type 101, so the type shown by the ghost proves which bubble it
        // copied.
        grid->setBubble(x == 5 ? 101 : 3, x, 0);
    }
    shoot(90, grid);
    ASSERT_EQ(path->getEndType(), ShootPath::KEndGrid);
    EXPECT_EQ(landingCell(grid), Vec2(5, 1));
    EXPECT_EQ(grid->idxToGrid(path->getHitBubbleIdx()), Vec2(5, 0));
    path->updateAimDots(true);
    EXPECT_TRUE(path->getHitPreview()->isVisible());
    EXPECT_EQ(path->getHitPreview()->getType(), 101);
    EXPECT_EQ(path->getHitPreview()->getPosition(), grid->gridToWorldPoint(5, 0));
    world->advance(0.125);
    EXPECT_GT(path->getHitPreview()->getScale(), 1.05f) << "a freshly shown ghost pulses";
}

TEST_F(ShootPathTest, MirroredAimsGiveMirroredPaths) {
    RefPtr<BubbleGroup> grid = makeGrid(false);
    for (float a : {30.0f, 45.0f, 61.3f, 75.0f, 88.0f}) {
        const Vec2 d = Utils::angleToDir(a);
        path->createPath(d, kWalls, grid.get());
        // This has to be a copy, because the second createPath overwrites the points. The
        // reference taken for the other side is fine, as no further path is built while it is in
        // use.
        const std::vector<Vec2> right = path->getPoints();
        path->createPath(Vec2(-d.x, d.y), kWalls, grid.get());
        const std::vector<Vec2>& left = path->getPoints();
        ASSERT_EQ(right.size(), left.size()) << a;
        for (std::size_t i = 0; i < right.size(); ++i) {
            // The cannon at 240 stands midway between the wall lines, 34.8 and 445.2, so mirrored
            // points lie equally far from it on either side.
            EXPECT_NEAR(right[i].x - 240, 240 - left[i].x, 2e-3f) << a << " point " << i;
            EXPECT_NEAR(right[i].y, left[i].y, 2e-3f) << a << " point " << i;
        }
    }
}

TEST_F(ShootPathTest, ABounceOffTheLeftWallTurns135Into45) {
    shoot(135, nullptr);
    const auto& pts = path->getPoints();
    EXPECT_EQ(path->getEndType(), ShootPath::KEndNone) << "without a grid the samples run out";
    EXPECT_EQ(pts.size(), 400u);
    std::size_t bounce = 0;
    // The sample that crosses the line is kept where it is. Here x falls by about 2.9 per step
    // from 240, so the first point beyond 34.8 is number 71, at about 33.96.
    while (bounce < pts.size() && pts[bounce].x >= kWalls.getMinX()) {
        ++bounce;
    }
    // The loops below read up to nine points past the bounce, so that many must exist.
    ASSERT_LT(bounce + 10, pts.size());
    // After the first sample past the wall line the path runs back at 45 degrees, the mirror image of the
    // straight line about that sample.
    for (std::size_t k = 1; k < 10; ++k) {
        const Vec2 seg = pts[bounce + k] - pts[bounce + k - 1];
        EXPECT_NEAR(Utils::dirToAngle(seg), 45, 1e-2f);
        // This is where the shot would be after k more steps without a wall. The real point must
        // be equally far on the other side of the bounce sample.
        const float straight =
            pts[bounce].x - static_cast<float>(k) * kStep * std::cos(45 * 3.14159265f / 180);
        EXPECT_NEAR(pts[bounce + k].x - pts[bounce].x, pts[bounce].x - straight, 1e-3f);
    }
}

TEST_F(ShootPathTest, LookupsAlongAtAndPastTheEnd) {
    RefPtr<BubbleGroup> grid = makeGrid(false);
    shoot(90, grid);
    const auto& pts = path->getPoints();
    // Distance is counted as full steps between samples, so the final point is reached at this
    // value whatever the true length of the last segment.
    const float last = static_cast<float>(pts.size() - 1) * kStep;

    HelperShootPathInterpolatePoint p = path->interpolateOnPath(0);
    EXPECT_EQ(p.pointAlign, kCannon);
    EXPECT_EQ(p.endType, 0);
    p = path->interpolateOnPath(2.5f * kStep);
    // Two and a half steps are 10.26 units, halfway between the third and the fourth sample, at y
    // = 85.26.
    EXPECT_NEAR(p.pointAlign.y, kCannon.y + 2.5f * kStep, 1e-3f);
    EXPECT_EQ(p.pointOriginal, p.pointAlign);
    EXPECT_EQ(p.hitGridFirstBubbleIdx, -1);
    // Between the last sample and the cell centre the lookup still glides.
    p = path->interpolateOnPath(last - kStep / 2);
    EXPECT_EQ(p.endType, 0);
    // Exactly at the end, a little past it and absurdly far past it must all give the same answer,
    // so a caller may overshoot.
    for (float s : {last, last + 1, 1e6f}) {
        p = path->interpolateOnPath(s);
        EXPECT_EQ(p.endType, ShootPath::KEndGrid) << s;
        EXPECT_EQ(p.pointAlign, pts.back());
        EXPECT_EQ(p.pointOriginal, path->getEndPoint());
        EXPECT_EQ(p.hitGridFirstBubbleIdx, path->getHitBubbleIdx());
    }

    // A path that was never built answers with end type -1 and a zero point, which differs from
    // the 0 given while still on the way.
    RefPtr<ShootPath> empty = makeRef<ShootPath>();
    p = empty->interpolateOnPath(10);
    EXPECT_EQ(p.endType, -1);
    EXPECT_EQ(p.pointAlign, Vec2());
    EXPECT_EQ(p.hitGridFirstBubbleIdx, -1);
}

TEST_F(ShootPathTest, LastSegmentDirectionInX) {
    // The sign is opposite to the travel: a shot going right gives -1 and one going left 1. At
    // 89.5 degrees a step moves only about 0.036 sideways and counts as vertical, while the 1.4 at
    // 70 degrees does not.
    const std::pair<float, int> cases[] = {{60, -1}, {120, 1}, {90, 0}, {89.5f, 0}, {70, -1}};
    // Ten samples cover about 37 units, too short to meet a wall that would turn the direction
    // round.
    RefPtr<ShootPath> shortPath = ShootPath::create(nullptr, kCannon, kStep, 10, 0);
    for (auto [angle, expected] : cases) {
        shortPath->createPath(Utils::angleToDir(angle), kWalls, nullptr);
        EXPECT_EQ(shortPath->getLastTwoPointsDirectionInX(), expected) << angle;
    }
}

TEST_F(ShootPathTest, CloneCopiesThePathDataOnly) {
    RefPtr<BubbleGroup> grid = makeGrid(true);
    grid->setBubble(1, 4, 0);
    shoot(100, grid);
    RefPtr<ShootPath> copy = path->clone();
    EXPECT_EQ(copy->getPoints(), path->getPoints());
    EXPECT_EQ(copy->getEndType(), path->getEndType());
    EXPECT_EQ(copy->getEndPoint(), path->getEndPoint());
    EXPECT_EQ(copy->getHitBubbleIdx(), path->getHitBubbleIdx());
    // The copy brings no preview sprites or dots, so it can serve as plain flight data.
    EXPECT_EQ(copy->getAttachPreview(), nullptr);
    EXPECT_TRUE(copy->getDots().empty());
    // Rebuilding the original shows that the points are not shared between the two.
    shoot(60, grid);
    EXPECT_NE(copy->getPoints(), path->getPoints()) << "the copy keeps its own points";
}

// Dense layouts that a shot grazes at every angle: the landing cell must be empty and touch what it hit,
// and the centre must never pass inside another bubble.
struct Layout {
    // Also becomes part of the test's name, so it has to stay unique once spaces have been
    // replaced.
    const char* name;
    bool halfAlign;
    // 0 full rows, 1 comb of columns, 2 random with holes, 3 ceiling with gaps, 4 sparse random,
    // 5 diagonal stripes
    int kind;
    // Matters for kinds 2 and 4, the ones that draw random numbers.
    long seed;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Layout. Without it
// a failing parameter would be printed as raw bytes.
void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.name;
}

class ShootLandingTest : public ShootPathTest, public ::testing::WithParamInterface<Layout> {
protected:
    void fill(BubbleGroup* grid, const Layout& l) {
        srand48(l.seed);
        for (int y = 0; y < 10; ++y) {
            // The column count is asked for row by row, since it depends on the row.
            for (int x = 0; x < grid->getUsableColCount(y); ++x) {
                bool put = false;
                switch (l.kind) {
                case 0:
                    put = y < 7;
                    break;
                case 1:
                    // A full ceiling row carries columns 0, 3, 6 and so on down to row 8, leaving
                    // shafts two cells wide between them.
                    put = y == 0 || (x % 3 == 0 && y < 9);
                    break;
                case 2:
                    put = Utils::randomFloatInRange(0, 1) < 0.72f;
                    break;
                case 3:
                    // The ceiling keeps its even columns, and rows 1 to 3 get columns 1, 5 and 9.
                    put = y == 0 ? x % 2 == 0 : (y < 4 && x % 4 == 1);
                    break;
                case 4:
                    put = Utils::randomFloatInRange(0, 1) < 0.35f;
                    break;
                default:
                    // Halving y moves the stripe one column to the left every two rows: columns 0,
                    // 4, 8 in row 1, then 3 and 7 in rows 2 and 3.
                    put = y == 0 || (x + y / 2) % 4 == 0;
                    break;
                }
                if (put) {
                    grid->setBubble(1 + (x + y) % 6, x, y);
                }
            }
        }
        // Removal works on the finished layout, so the test must list the bubbles after this call
        // and not before.
        grid->removeCells(grid->getGrid().hanging());
    }
};

TEST_P(ShootLandingTest, EveryAimLandsInAnEmptyCellNextToWhatItHit) {
    const Layout& l = GetParam();
    RefPtr<BubbleGroup> grid = makeGrid(l.halfAlign);
    fill(grid, l);
    // An empty layout would let every check below pass without testing anything.
    ASSERT_FALSE(grid->findAllBubbles().empty());
    const BubbleList bubbles = grid->findAllBubbles();

    int failures = 0;
    // Covers 30 to 150 degrees in quarter steps, 481 aims in all, and gives up after five bad ones
    // to keep the output readable. The two angles noted at the layouts are i = 467 and i = 434.
    for (int i = 0; i <= 480 && failures < 5; ++i) {
        const float angle = 30 + 0.25f * static_cast<float>(i);
        shoot(angle, grid);
        const auto& pts = path->getPoints();
        ASSERT_EQ(path->getEndType(), ShootPath::KEndGrid) << angle;
        const Vec2 cell = landingCell(grid);
        const int cx = static_cast<int>(cell.x), cy = static_cast<int>(cell.y);
        bool ok = grid->getBubble(cx, cy) == nullptr;
        EXPECT_TRUE(ok) << l.name << ": " << angle << " deg lands on the occupied cell (" << cx << ", " << cy
                        << ")";
        EXPECT_EQ(pts.back(), grid->gridToWorldPoint(cx, cy));

        // Landing without contact is allowed in row 0 alone, where the ceiling explains the stop.
        if (path->getHitBubbleIdx() < 0) {
            EXPECT_EQ(cy, 0) << l.name << ": " << angle << " deg lands without contact below the ceiling";
        } else {
            const Vec2 hit = grid->idxToGrid(path->getHitBubbleIdx());
            bool neighbour = false;
            for (const auto& b : grid->getNeighboursAtGrid(cx, cy)) {
                neighbour = neighbour || (b->getGridX() == static_cast<int>(hit.x) &&
                                          b->getGridY() == static_cast<int>(hit.y));
            }
            EXPECT_TRUE(neighbour) << l.name << ": " << angle << " deg lands away from the bubble it hit";
            ok = ok && neighbour;
        }
        // The final point is left out because it has been moved to the cell's centre and is no
        // longer a free sample.
        for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
            for (const auto& b : bubbles) {
                // Touching bubbles are two radii apart, so this limit of one radius tolerates a
                // graze and reports a shot that truly runs through a bubble.
                if (pts[k].distance(b->getWorldPos()) < kR) {
                    ADD_FAILURE() << l.name << ": " << angle << " deg passes through (" << b->getGridX()
                                  << ", " << b->getGridY() << ")";
                    ok = false;
                    // The break leaves the inner loop only, and this value ends the outer one as
                    // well, so an aim is reported once.
                    k = pts.size();
                    break;
                }
            }
        }
        failures += ok ? 0 : 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    DenseGrids, ShootLandingTest,
    ::testing::Values(Layout{"full rows", false, 0, 1}, Layout{"full rows shifted", true, 0, 1},
                      Layout{"comb", false, 1, 1}, Layout{"comb shifted", true, 1, 1},
                      Layout{"random a", false, 2, 11}, Layout{"random b", true, 2, 12},
                      Layout{"random c", false, 2, 13}, Layout{"random d", true, 2, 14},
                      Layout{"ceiling gaps", false, 3, 1}, Layout{"ceiling gaps shifted", true, 3, 1},
                      // These two once let a grazing shot run through a bubble
                      // (146.75 and 138.5 degrees).
                      Layout{"sparse", false, 4, 0}, Layout{"stripes shifted", true, 5, 0}),
    [](const ::testing::TestParamInfo<Layout>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "full rows"
        // becomes "full_rows".
        std::string n = info.param.name;
        for (char& c : n) {
            // The cast matters because isalnum is undefined for negative char values.
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return n;
    });

} // namespace
