// BubbleGroup: shifted rows and their usable columns, point-to-cell clamping, neighbour order on both row
// parities, where a flying bubble sticks (1.5 r, the ceiling, never on an occupied cell), colour and
// anchoring searches, the content bottom and removed lines, scrolling, repairs and guide positions.
#include "GridTestFixture.h"

#include "anim/AnimSprite.h"
#include "app/NSNULL.h"
#include "app/Utils.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

using namespace engine;
using gridtest::cellsOf;
using Cells = std::vector<std::pair<int, int>>;

namespace {

class BubbleGroupTest : public gridtest::GridTest {};

constexpr float kR = BubbleGroup::KBubbleRadius;
constexpr float kRowH = 20.52f * 1.732f;

} // namespace

TEST_F(BubbleGroupTest, GeometryUsesTheWrittenConstantsAndSpareRows) {
    auto g = makeGrid(10, 11, true);
    EXPECT_EQ(g->getRowCount(), 70);
    EXPECT_EQ(g->getColCount(), 11);
    EXPECT_FLOAT_EQ(g->getCellWidth(), 41.04f);
    EXPECT_EQ(g->getRowHeight(), kRowH); // the rounded 1.732 the layouts rely on, not the square root of 3
    EXPECT_FLOAT_EQ(g->getWidth(), 451.44f);
    EXPECT_EQ(g->getVisibleRowCount(), 10);
    // Even rows shifted by half a cell when the first line is half-aligned.
    EXPECT_FLOAT_EQ(g->gridToRelativePoint(0, 0).x, 41.04f);
    EXPECT_FLOAT_EQ(g->gridToRelativePoint(0, 1).x, 20.52f);
    EXPECT_FLOAT_EQ(g->gridToRelativePoint(2, 1).y, -kRowH / 2 - kRowH);
    EXPECT_EQ(g->gridToWorldPoint(3, 2), g->gridToRelativePoint(3, 2) + g->getOrigin());
    const Rect r = g->getRect();
    EXPECT_FLOAT_EQ(r.origin.y, 700 - 70 * kRowH);
    EXPECT_FLOAT_EQ(r.size.height, 70 * kRowH);

    EXPECT_EQ(g->gridToIdx(3, 2), 25);
    EXPECT_EQ(g->gridToIdx(-1, 2), -1);
    EXPECT_EQ(g->idxToGrid(25), Vec2(3, 2));
    EXPECT_EQ(g->idxToGrid(-4), Vec2(-1, -1));
}

TEST_F(BubbleGroupTest, WorldPointsMapToUsableColumnsOfTheirRow) {
    auto half = makeGrid(10, 10, true);
    auto plain = makeGrid(10, 10, false);
    const float ox = half->getOrigin().x;
    struct Case {
        BubbleGroup* grid;
        Vec2 p;
        Vec2 cell;
    };
    const Case cases[] = {
        // Row 0 shifted: columns 0-8 only, a point right of its last cell maps to 8.
        {half.get(), {ox + 440, 690}, {8, 0}},
        {half.get(), {ox + 395, 690}, {8, 0}},
        {half.get(), {ox + 440, 700 - 1.5f * kRowH}, {9, 1}},
        {half.get(), {ox - 30, 700 - 1.5f * kRowH}, {0, 1}},
        {half.get(), {ox + 41.04f + 1, 690}, {0, 0}},
        {half.get(), {ox + 61.56f + 1, 690}, {1, 0}},
        // Above the grid the row goes negative, keeping its parity's shift.
        {half.get(), {ox + 440, 760}, {8, -2}},
        {half.get(), {ox + 440, 720}, {9, -1}},
        // Without half-align the odd rows are the short ones.
        {plain.get(), {ox + 440, 690}, {9, 0}},
        {plain.get(), {ox + 440, 700 - 1.5f * kRowH}, {8, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.grid->worldPointToGrid(c.p), c.cell) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(half->getUsableColCount(0), 9);
    EXPECT_EQ(half->getUsableColCount(1), 10);
    EXPECT_EQ(plain->getUsableColCount(1), 9);
}

TEST_F(BubbleGroupTest, NeighboursComeInOrderOnBothRowParities) {
    auto g = makeGrid(5, 6, false);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            g->setBubble(BubbleType::Red, x, y);
        }
    }
    // Row 2 is not shifted: the cells above and below lean left.
    EXPECT_EQ(cellsOf(g->getNeighboursAtGrid(3, 2)), (Cells{{2, 2}, {4, 2}, {2, 1}, {3, 1}, {2, 3}, {3, 3}}));
    // Row 1 is shifted: they lean right.
    EXPECT_EQ(cellsOf(g->getNeighboursAtGrid(3, 1)), (Cells{{2, 1}, {4, 1}, {3, 0}, {4, 0}, {3, 2}, {4, 2}}));
    // Cells outside the grid and empty cells are skipped.
    EXPECT_EQ(cellsOf(g->getNeighboursAtGrid(0, 0)), (Cells{{1, 0}, {0, 1}}));
    g->setBubble(0, 4, 1);
    EXPECT_EQ(cellsOf(g->getNeighboursAtGrid(3, 1)), (Cells{{2, 1}, {3, 0}, {4, 0}, {3, 2}, {4, 2}}));
    EXPECT_EQ(cellsOf(g->getNeighboursAtWorldPoint(g->gridToWorldPoint(3, 2))).size(), 6u);

    auto h = makeGrid(5, 6, true);
    h->setBubble(BubbleType::Red, 2, 0);
    h->setBubble(BubbleType::Red, 3, 0);
    // Half-aligned: row 1 is the plain row, so its upper neighbours are x - 1 and x.
    EXPECT_EQ(cellsOf(h->getNeighboursAtGrid(3, 1)), (Cells{{2, 0}, {3, 0}}));
    EXPECT_TRUE(h->getNeighboursAtGrid(5, 3).empty());
}

TEST_F(BubbleGroupTest, FlyingBubbleSticksWithinOneAndAHalfRadii) {
    auto g = makeGrid(10, 11, false);
    g->setBubble(BubbleType::Blue, 3, 2);
    const Vec2 c = g->gridToWorldPoint(3, 2);
    const int attach = g->gridToIdx(3, 3);
    const int hit = g->gridToIdx(3, 2);
    // Straight below, into the shifted row 3 whose upper neighbours are (3, 2) and (4, 2).
    EXPECT_EQ(g->testHitBubbles(c + Vec2(2, -30.7f)), std::make_pair(attach, hit));
    EXPECT_EQ(g->testHitBubbles(c + Vec2(2, -30.9f)), std::make_pair(-1, -1));
    // The attach cell is the one under the centre, even when another free cell is nearer the bubble.
    const auto side = g->testHitBubbles(c + Vec2(28, -6));
    EXPECT_EQ(side.first, g->gridToIdx(4, 2));
    EXPECT_EQ(side.second, hit);
    // No neighbour at all: no contact yet.
    EXPECT_EQ(g->testHitBubbles(g->gridToWorldPoint(8, 7)), std::make_pair(-1, -1));
    // Below the last spare row there is no cell to land in.
    EXPECT_EQ(g->testHitBubbles(Vec2(200, 700 - 71 * kRowH)), std::make_pair(-1, -1));
}

TEST_F(BubbleGroupTest, CeilingAttachesToRowZeroWithoutNeighbours) {
    auto g = makeGrid(10, 11, true);
    // Inside row 0 and above the grid alike; the column keeps row 0's clamp (9 on the short row).
    EXPECT_EQ(g->testHitBubbles(g->gridToWorldPoint(4, 0)), std::make_pair(g->gridToIdx(4, 0), -1));
    EXPECT_EQ(g->testHitBubbles(Vec2(g->gridToWorldPoint(4, 0).x, 760)),
              std::make_pair(g->gridToIdx(4, 0), -1));
    EXPECT_EQ(g->testHitBubbles(Vec2(g->getOrigin().x + 445, 690)), std::make_pair(g->gridToIdx(9, 0), -1));
    // Row -1 has the other parity; the landing column still keeps to row 0's usable cells.
    EXPECT_EQ(g->testHitBubbles(Vec2(g->getOrigin().x + 445, 700 + kRowH / 2)),
              std::make_pair(g->gridToIdx(9, 0), -1));
}

TEST_F(BubbleGroupTest, ShotNeverLandsOnAnOccupiedCell) {
    // A cell reached head-on before any neighbour came within 1.5 r: rising into an occupied top-row
    // cell, the shot takes the nearest free cell beside it and reports the occupant as hit.
    auto g = makeGrid(10, 11, false);
    g->setBubble(BubbleType::Red, 5, 0);
    const Vec2 c = g->gridToWorldPoint(5, 0);
    const auto r = g->testHitBubbles(c + Vec2(-12, -5));
    EXPECT_NE(r.first, g->gridToIdx(5, 0));
    EXPECT_EQ(
        g->getBubble(static_cast<int>(g->idxToGrid(r.first).x), static_cast<int>(g->idxToGrid(r.first).y)),
        nullptr);
    EXPECT_EQ(r.first, g->gridToIdx(4, 0));
    EXPECT_EQ(r.second, g->gridToIdx(5, 0));
}

namespace {

// The flight rule of the launcher: samples 4.104 apart, mirrored one radius inside the walls, until the
// grid says the bubble sticks.
std::pair<int, int> fly(const BubbleGroup& g, Vec2 from, float degrees, const Rect& walls) {
    const float a = degrees * 3.14159265f / 180;
    Vec2 d(std::cos(a), std::sin(a));
    Vec2 p = from;
    for (int i = 1; i < 400; ++i) {
        const Vec2 q = p + d * 4.104f;
        if (q.y < walls.origin.y) {
            return {-1, -1};
        }
        const auto hit = g.testHitBubbles(q);
        if (hit.first >= 0) {
            return hit;
        }
        p = q;
        if (d.x <= 0 && q.x < walls.getMinX()) {
            d.x = std::fabs(d.x);
        } else if (d.x > 0 && q.x > walls.getMaxX()) {
            d.x = -std::fabs(d.x);
        }
    }
    return {-1, -1};
}

} // namespace

namespace {

// What a landing must satisfy: a free, usable cell, one cell away from the bubble it touched (or in
// row 0 at the ceiling).
void expectSoundLanding(BubbleGroup& g, std::pair<int, int> landing, const std::string& what) {
    const auto [attach, hit] = landing;
    ASSERT_GE(attach, 0) << what;
    const Vec2 cell = g.idxToGrid(attach);
    const int x = static_cast<int>(cell.x), y = static_cast<int>(cell.y);
    ASSERT_EQ(g.getBubble(x, y), nullptr) << what;
    ASSERT_LT(x, g.getUsableColCount(y)) << what;
    if (hit >= 0) {
        const Vec2 h = g.idxToGrid(hit);
        ASSERT_NE(g.getBubble(static_cast<int>(h.x), static_cast<int>(h.y)), nullptr) << what;
        const Vec2 gap =
            g.gridToWorldPoint(x, y) - g.gridToWorldPoint(static_cast<int>(h.x), static_cast<int>(h.y));
        EXPECT_NEAR(gap.length(), 41.04f, 0.5f) << what;
    } else {
        EXPECT_EQ(y, 0) << what;
    }
}

} // namespace

TEST_F(BubbleGroupTest, EveryAimLandsInAFreeUsableCellNextToWhatItHit) {
    const float m = (480 - BubbleGroup::KPlayFieldWidth) / 2 + kR;
    const Rect walls(m, 0, 480 - 2 * m, 800);
    // Drawn fixtures: full rows with holes, open shafts to the ceiling, shafts closed at the top.
    const std::vector<std::vector<std::string>> layouts = {
        {"RRRRRRRRRRR", "YYYYYYYYYY", "GGG.GGGG.GG", "BB..BBB..B", "PPP...PP.PP", "O.O.O.O.O.",
         "R.RRR.R.R.R"},
        {"R.Y.G.B.P.O", "R.Y.G.B.P.", "R.Y.G.B.P.O", "R.Y.G.B.P.", "R.Y.G.B.P.O", "R.Y.G.B.P.",
         "RRRR.RRRR.R"},
        {"RRRRR.RRRRR", ".Y.Y.Y.Y.Y", "G.G.G.G.G.G", ".B.B.B.B.B", "P.P.P.P.P.P", ".O.O.O.O.O",
         "R.R.R.R.R.R"},
        {"RRRRRRRRRRR", "Y..Y..Y..Y.", "G..G..G..G.", "B..B..B..B.", "P..P..P..P."},
    };
    int shots = 0;
    auto sweep = [&](BubbleGroup& g, Vec2 cannon, const std::string& name) {
        for (int i = 0; i <= 480; ++i) {
            const float angle = 30 + 0.25f * static_cast<float>(i);
            expectSoundLanding(g, fly(g, cannon, angle, walls), name + " angle " + std::to_string(angle));
            ++shots;
        }
    };
    for (bool half : {false, true}) {
        for (std::size_t l = 0; l < layouts.size(); ++l) {
            auto g = makeGrid(10, 11, half);
            fill(g.get(), layouts[l]);
            // Shifted rows hold one cell fewer: clear whatever the picture put in their last column.
            for (int y = 0; y < 10; ++y) {
                if (g->isShiftedRow(y)) {
                    g->setBubble(0, 10, y);
                }
            }
            sweep(*g, Vec2(240, 75), "layout " + std::to_string(l) + " half " + std::to_string(half));
        }
        // Random dense grids, thinning towards the bottom. Without care for occupied cells, seeds 3, 14,
        // 27 and 29 land shots on top of a bubble (crossing a cell corner at a slant).
        for (long seed = 1; seed <= 30; ++seed) {
            srand48(seed);
            auto g = makeGrid(10, 11, half);
            for (int y = 0; y < 9; ++y) {
                for (int x = 0; x < g->getUsableColCount(y); ++x) {
                    if (Utils::randomIntInRange(0, 100) < 55 + 5 * (9 - y)) {
                        g->setBubble(BubbleType::Red, x, y);
                    }
                }
            }
            sweep(*g, Vec2(240 + static_cast<float>(seed % 7) * 3 - 9, 75),
                  "seed " + std::to_string(seed) + " half " + std::to_string(half));
        }
    }
    EXPECT_EQ(shots, 2 * (4 + 30) * 481);
}

TEST_F(BubbleGroupTest, RainbowJoinsTheColourSetAndLetsTheSearchThrough) {
    auto g = makeGrid(5, 8, false);
    fill(g.get(), {"RR*RRB.R", ".B.B...."});
    EXPECT_EQ(cellsOf(g->findConnectedBubbles(BubbleType::Red, 0, 0)),
              (Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    // Blue sees the rainbow too, and stops at the reds beyond it.
    EXPECT_EQ(cellsOf(g->findConnectedBubbles(BubbleType::Blue, 1, 1)), (Cells{{1, 1}, {2, 0}}));
    // The start cell must pass the test itself.
    EXPECT_TRUE(g->findConnectedBubbles(BubbleType::Blue, 0, 0).empty());
    EXPECT_TRUE(g->findConnectedBubbles(BubbleType::Red, 6, 0).empty());
    EXPECT_TRUE(g->findConnectedBubbles(BubbleType::Red, 20, 0).empty());
    // Type -1: everything that touches.
    EXPECT_EQ(g->findConnectedBubbles(-1, 0, 0).size(), 8u);
}

TEST_F(BubbleGroupTest, RemovingTheOnlyAnchorMakesTheChainFloat) {
    auto g = makeGrid(8, 10, false);
    // (2, 0) holds a chain down the middle; (8, 0) holds a pair on its own.
    g->setBubble(BubbleType::Red, 2, 0);
    g->setBubble(BubbleType::Blue, 2, 1);
    g->setBubble(BubbleType::Green, 2, 2);
    g->setBubble(BubbleType::Red, 1, 3);
    g->setBubble(BubbleType::Red, 8, 0);
    g->setBubble(BubbleType::Red, 8, 1);
    g->setBubble(BubbleType::Yellow, 5, 5); // floating from the start
    EXPECT_EQ(cellsOf(g->findDisconnectedBubbles()), (Cells{{5, 5}}));
    g->removeCells({{2, 0}});
    EXPECT_EQ(cellsOf(g->findDisconnectedBubbles()), (Cells{{2, 1}, {2, 2}, {1, 3}, {5, 5}}));
    g->removeCells(g->getGrid().hanging());
    EXPECT_TRUE(g->findDisconnectedBubbles().empty());
    EXPECT_EQ(cellsOf(g->findAllBubbles()), (Cells{{8, 0}, {8, 1}}));
}

TEST_F(BubbleGroupTest, RemovedLinesCountOnlyTheLevelsOwnRows) {
    auto full = [&](BubbleGroup* g, int rows) {
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < g->getUsableColCount(y); ++x) {
                g->setBubble(BubbleType::Red, x, y);
            }
        }
    };
    auto g = makeGrid(10, 11, false);
    full(g.get(), 10);
    EXPECT_EQ(g->getContentRowCount(), 10);
    g->removeCells(g->getGrid().occupiedAtRow(9));
    g->popCells(g->getGrid().occupiedAtRow(8), false, -1);
    EXPECT_EQ(g->getRemoveLineCount(), 2);
    EXPECT_EQ(g->getContentRowCount(), 8);
    EXPECT_EQ(g->getPrevContentRowCount(), 9);

    // A shot stuck in row 10 (below the level's rows): clearing rows 8 and 9 clears no line.
    auto h = makeGrid(10, 11, false);
    full(h.get(), 10);
    h->setBubble(BubbleType::Blue, 3, 10);
    EXPECT_EQ(h->getContentRowCount(), 11);
    h->removeCells(h->getGrid().occupiedAtRow(9));
    h->removeCells(h->getGrid().occupiedAtRow(8));
    EXPECT_EQ(h->getRemoveLineCount(), 0);
    EXPECT_EQ(h->getContentRowCount(), 11);
    h->setBubble(0, 3, 10);
    EXPECT_EQ(h->getContentRowCount(), 8);
    EXPECT_EQ(h->getRemoveLineCount(), 0);
    // Emptying the grid leaves no content.
    h->removeCells(h->getGrid().occupiedCells());
    EXPECT_EQ(h->getContentRowCount(), 0);
}

TEST_F(BubbleGroupTest, StatsCountTheLowestContentRows) {
    auto g = makeGrid(10, 11, false);
    fill(g.get(), {"RRRR", "RRRR", "RRRR", "YB..", "GG.*"});
    EXPECT_EQ(g->getBubbleStats(2), (std::vector<int>{0, 1, 2, 1, 0, 0}));
    EXPECT_EQ(g->getBubbleStats(-1), (std::vector<int>{12, 1, 2, 1, 0, 0}));
    EXPECT_EQ(g->getBubbleStats(40), g->getBubbleStats(-1));
    EXPECT_EQ(g->getBubbleCountAtRow(4), 3);
    EXPECT_EQ(g->getBubbleCountAtRow(-1), 0);
}

TEST_F(BubbleGroupTest, RangesMeasureFromTheOriginStrictly) {
    auto g = makeGrid(10, 11, false);
    fill(g.get(), {"RRYB", "G*"});
    const Vec2 p = g->gridToRelativePoint(1, 0);
    // Every neighbour is one cell (about 41.04) away: strictly closer than 41 leaves only (1, 0).
    EXPECT_EQ(cellsOf(g->getBubblesInRange(p, 41.0f)), (Cells{{1, 0}}));
    EXPECT_EQ(g->getBubblesInRange(p, 41.1f).size(), 5u);
    EXPECT_EQ(cellsOf(g->getOneTypeBubblesInRange(BubbleType::Red, p, 100)), (Cells{{0, 0}, {1, 0}}));
    // Negative: every plain colour, never the rainbow.
    EXPECT_EQ(g->getOneTypeBubblesInRange(-1, p, 100).size(), 5u);
    EXPECT_TRUE(g->getOneTypeBubblesInRange(0, p, 100).empty());
}

TEST_F(BubbleGroupTest, CellsOutsideTheGridAreEmptyAndIgnored) {
    auto g = makeGrid(2, 5, false);
    EXPECT_EQ(g->setBubble(BubbleType::Red, 5, 0), nullptr);
    EXPECT_EQ(g->setBubble(BubbleType::Red, 0, 62), nullptr);
    EXPECT_EQ(g->setBubble(BubbleType::Red, -1, 0), nullptr);
    EXPECT_TRUE(NSNULL::isNull(g->getBubbleEx(-1, 0)));
    EXPECT_TRUE(NSNULL::isNull(g->getBubbleEx(0, 0)));
    EXPECT_EQ(g->getContentRowCount(), 0);
    GridBubble* b = g->setBubble(BubbleType::Red, 1, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(g->getBubbleEx(1, 1), b);
    // A second placement replaces the first bubble rather than hiding it underneath.
    GridBubble* c = g->setBubble(BubbleType::Blue, 1, 1);
    EXPECT_EQ(g->getBubble(1, 1), c);
    EXPECT_EQ(g->findAllBubbles().size(), 1u);
}

TEST_F(BubbleGroupTest, ChainSearchScansUpwardWithinTheRowsInView) {
    auto g = makeGrid(30, 11, false);
    g->setBubble(BubbleType::ChainThunder, 1, 16)->setActive(true, 0, 0);
    g->setBubble(BubbleType::ChainThunder, 2, 15)->setActive(false, 0, 0);
    GridBubble* up = g->setBubble(BubbleType::ChainThunder, 5, 14);
    GridBubble* far = g->setBubble(BubbleType::ChainThunder, 6, 9);
    g->setBubble(BubbleType::Red, 0, 19);
    ASSERT_EQ(g->getContentRowCount(), 20);
    g->removeCells(g->getGrid().occupiedAtRow(16));
    // From row 16 up to row 13: the inactive one is passed over.
    EXPECT_EQ(g->findClosestActiveBubbleInRange(BubbleType::ChainThunder, 16, 0, -3), up);
    g->removeCells({{5, 14}});
    // Row 9 is above the rows in view (20 - 10): never found.
    EXPECT_EQ(g->findClosestActiveBubbleInRange(BubbleType::ChainThunder, 12, 0, -3), nullptr);
    (void)far;
}

TEST_F(BubbleGroupTest, ShieldsAbsorbHitsAndPopsAreStaggered) {
    auto g = makeGrid(10, 11, false);
    fill(g.get(), {"RRR"});
    g->setShield(1, 0, 1);
    const BubbleList before = g->getBubblesAtRow(0);
    const CellList row = g->getGrid().occupiedAtRow(0);
    const BubbleGroup::Removal r = g->popCells(row, false, 0.1f);
    EXPECT_EQ(r.left, (BubbleList{before[0], before[2]}));
    EXPECT_EQ(r.shieldsHeld, 1);
    EXPECT_EQ(g->getBubble(0, 0), nullptr);
    EXPECT_EQ(g->getBubble(1, 0), before[1]);
    EXPECT_EQ(before[1]->getShield(), 0);
    EXPECT_EQ(g->getGrid().get(1, 0).shield, 0);
    EXPECT_EQ(g->getBubble(2, 0), nullptr);
    // The second pop waits one step: still opaque after the first has gone.
    world->advance(0.2);
    EXPECT_LT(before[0]->getOpacity(), 200);
    EXPECT_EQ(before[2]->getOpacity(), 255);
    world->advance(0.4);
    EXPECT_EQ(before[0]->getParent(), nullptr);
    EXPECT_EQ(before[2]->getParent(), nullptr);
    // Listed again, the emptied cells count nothing; ignoring shields pops the last one.
    const BubbleGroup::Removal again = g->popCells(row, true, -1);
    EXPECT_EQ(again.left, (BubbleList{before[1]}));
    EXPECT_EQ(again.shieldsHeld, 0);
    EXPECT_TRUE(g->blowCells({}).empty());
}

TEST_F(BubbleGroupTest, CursesTurnIntoThunderWithTheirOverlay) {
    auto g = makeGrid(10, 11, false);
    fill(g.get(), {"CRC"});
    g->replaceCurseBubbleWithThunderBubble();
    EXPECT_EQ(g->getBubble(0, 0)->getType(), BubbleType::Thunder);
    EXPECT_EQ(g->getBubble(2, 0)->getType(), BubbleType::Thunder);
    EXPECT_NE(g->getBubble(2, 0)->peekOverlayEffect(), nullptr);
    EXPECT_EQ(g->getBubble(1, 0)->peekOverlayEffect(), nullptr);
}

TEST_F(BubbleGroupTest, ScrollLandsOnTheBottomLineAndStopsAtTopY) {
    auto g = makeGrid(20, 11, false);
    const float topY = 700, line = g->getBottomLineY();
    for (int y = 0; y < 12; ++y) {
        g->setBubble(BubbleType::Red, 0, y);
    }
    g->fitToView();
    const float target = line + 12 * kRowH;
    world->advance(0.5);
    const float mid = g->getOrigin().y;
    EXPECT_GT(mid, topY);
    EXPECT_LT(mid, target);
    world->advance(0.55);
    EXPECT_FLOAT_EQ(g->getOrigin().y, target);
    EXPECT_FALSE(g->isScrolling());

    // Content shrinks to 3 rows: the grid comes down, but only as far as its rest position.
    for (int y = 3; y < 12; ++y) {
        g->setBubble(0, 0, y);
    }
    g->fitToView();
    world->advance(1.1);
    EXPECT_FLOAT_EQ(g->getOrigin().y, topY);

    // The game starts the grid above the screen; it slides down to topY.
    g->setOrigin(Vec2(g->getOrigin().x, 800 + g->getContentHeight()));
    g->setBubble(BubbleType::Red, 1, 3);
    g->fitToView();
    world->advance(1.05);
    EXPECT_FLOAT_EQ(g->getOrigin().y, topY);
}

TEST_F(BubbleGroupTest, TopRowLightsShowOverEmptyCells) {
    auto g = makeGrid(10, 11, true, 700, 700 - 9.5f * kRowH, true);
    // A shifted top row has ten usable cells, so ten lights.
    ASSERT_EQ(g->getTopRowLights().size(), 10u);
    g->setBubble(BubbleType::Red, 2, 0);
    g->updateTopRowLightEffect();
    EXPECT_FALSE(g->getTopRowLights()[2]->isVisible());
    EXPECT_TRUE(g->getTopRowLights()[3]->isVisible());
    EXPECT_EQ(g->getTopRowLights()[2]->getPosition(), g->gridToRelativePoint(2, 0));
    // A new geometry brings new lights; the old ones are put away.
    auto old = g->getTopRowLights();
    ASSERT_TRUE(g->reInit(10, 11, false, kR, 700, 700 - 9.5f * kRowH, "map_game_elements.pvr.ccz", true));
    EXPECT_EQ(g->getTopRowLights().size(), 11u);
    EXPECT_FALSE(old[3]->isVisible());
    EXPECT_EQ(g->getContentRowCount(), 0);
    EXPECT_EQ(g->getBubble(2, 0), nullptr);
}

TEST_F(BubbleGroupTest, RepairGivesEveryFloatingBubbleAChainToTheTop) {
    const std::vector<int> pick = {1, 2, 3};
    for (bool half : {false, true}) {
        for (long seed = 1; seed <= 12; ++seed) {
            srand48(seed);
            auto g = makeGrid(12, 11, half);
            for (int y = 2; y < 12; ++y) {
                for (int x = 0; x < g->getUsableColCount(y); ++x) {
                    if (Utils::randomIntInRange(0, 4) == 0) {
                        g->setBubble(BubbleType::Purple, x, y);
                    }
                }
            }
            // The last usable cell of a plain row, whose upper-right cell is the wall cell.
            g->setBubble(BubbleType::Orange, 10, half ? 1 : 2);
            ASSERT_FALSE(g->findDisconnectedBubbles().empty());
            g->processBubblesWithRulesOfNotDrop(pick);
            EXPECT_TRUE(g->findDisconnectedBubbles().empty()) << "seed " << seed;
            for (const auto& b : g->findAllBubbles()) {
                EXPECT_LT(b->getGridX(), g->getUsableColCount(b->getGridY()));
                const int t = b->getType();
                EXPECT_TRUE(t == BubbleType::Purple || t == BubbleType::Orange || (t >= 1 && t <= 3));
            }
        }
    }
}

TEST_F(BubbleGroupTest, SpecialBubblesGetTheirRowAndTheCellsAbove) {
    Utils::setupBubbleMapping(false);
    auto g = makeGrid(10, 11, false);
    g->setBubble(BubbleType::Thunder, 4, 3);    // row 3 is shifted: ten usable cells
    g->setBubble(BubbleType::PowerClear, 4, 6); // plain row: the cells above are x - 1 and x
    g->setBubble(BubbleType::Pandora, 0, 0);    // top row: nothing above
    g->processSpecialTypeBubblesWithLayout({BubbleType::Green});
    EXPECT_EQ(g->getBubbleCountAtRow(3), 10);
    EXPECT_EQ(cellsOf(g->getBubblesAtRow(2)), (Cells{{4, 2}, {5, 2}}));
    EXPECT_EQ(cellsOf(g->getBubblesAtRow(5)), (Cells{{3, 5}, {4, 5}}));
    EXPECT_EQ(g->getBubbleCountAtRow(6), 1);
    EXPECT_EQ(g->getBubbleCountAtRow(0), 1);
    EXPECT_EQ(g->getBubble(5, 2)->getType(), BubbleType::Green);
}

TEST_F(BubbleGroupTest, GuidePositionsMapOntoTheGridAndTheScreen) {
    auto g = makeGrid(10, 11, false);
    struct Case {
        Vec2 in, out;
    };
    const float row2 = g->gridToWorldPoint(0, 2).y;
    const Case cases[] = {
        {{0.5f, 0.25f}, {240, 120}},
        {{-0.25f, -0.5f}, {360, 560}},
        {{10003, 10002}, {g->gridToWorldPoint(3, 0).x, row2}},
        {{100, 200}, {100, 200}},
        {{-50, 0}, {430, 0}},
        // Half-way between row 2 and the launcher height, lowered by half a row.
        {{0, 20002.5f}, {0, 75 + (row2 - 75) * 0.5f - 0.5f * 35.54064f}},
    };
    for (const auto& c : cases) {
        const Vec2 p = Utils::mapGuideActionPosToScreen(c.in, g.get());
        EXPECT_NEAR(p.x, c.out.x, 1e-3) << c.in.x << "," << c.in.y;
        EXPECT_NEAR(p.y, c.out.y, 1e-3) << c.in.x << "," << c.in.y;
    }
}

TEST_F(BubbleGroupTest, ClosestBubbleTakesTheFirstOnTies) {
    auto g = makeGrid(10, 11, false);
    fill(g.get(), {"R.B"});
    const BubbleList list = g->findAllBubbles();
    const Vec2 mid = g->gridToWorldPoint(1, 0);
    EXPECT_EQ(Utils::getClosestBubbleIdx(mid, list), 0);
    EXPECT_FLOAT_EQ(Utils::getClosestBubbleDistance(mid, list), 41.04f);
    EXPECT_EQ(Utils::getClosestBubbleIdx(g->gridToWorldPoint(2, 0) + Vec2(1, 0), list), 1);
    EXPECT_EQ(Utils::getClosestBubbleIdx(mid, {}), -1);
    EXPECT_EQ(Utils::getClosestBubbleDistance(mid, {}), std::numeric_limits<float>::max());
}

TEST_F(BubbleGroupTest, GuideLayoutsPlaceShieldsAndOverlays) {
    auto g = BubbleGroup::createBubbleLayout(nullptr, 2, 3, Vec2(50, 300),
                                             {{1, 0}, {101, 0}, {0, 0}, {-1, 0}, {4, 2}, {108, 0}}, false);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->getOrigin(), Vec2(50, 300));
    EXPECT_FALSE(g->isFirstLineHalfAlign());
    EXPECT_EQ(cellsOf(g->findAllBubbles()), (Cells{{0, 0}, {1, 0}, {1, 1}, {2, 1}}));
    EXPECT_EQ(g->getBubble(1, 1)->getShield(), 2);
    EXPECT_NE(g->getBubble(1, 0)->peekOverlayEffect(), nullptr);
    EXPECT_NE(g->getBubble(2, 1)->peekOverlayEffect(), nullptr);
    EXPECT_EQ(g->getBubble(0, 0)->peekOverlayEffect(), nullptr);
}

TEST_F(BubbleGroupTest, BadSizesAndMissingTexturesGiveNoGrid) {
    EXPECT_FALSE(BubbleGroup::create(10, 0, false, kR, 700, 300, "map_game_elements.pvr.ccz", false));
    EXPECT_FALSE(BubbleGroup::create(-1, 11, false, kR, 700, 300, "map_game_elements.pvr.ccz", false));
    EXPECT_FALSE(BubbleGroup::create(10, 11, false, kR, 700, 300, "no_such_atlas.pvr.ccz", false));
}

TEST_F(BubbleGroupTest, ScreenshotOfEveryBubbleType) {
    auto g = makeGrid(10, 11, true, 760, 760 - 9.5f * kRowH, true);
    fill(g.get(), {"RYGBPO*SMC", "TWgsdXHRYGB", "R.Y.G.B.P.", "..*..M..S.."});
    for (const auto& b : g->findAllBubbles()) {
        if (BubbleType::hasLayoutOverlay(b->getType()) || b->getType() >= BubbleType::CoinGold) {
            Utils::configBubbleEffect(b->getOverlayEffect(), b->getType());
        }
    }
    g->setShield(2, 2, 1);
    g->getBubble(5, 1)->setActive(false, 0, 0);
    g->updateTopRowLightEffect();
    world->advance(0.3);
    world->draw();
    const std::string path = std::string(FIZZLARK_BINARY_DIR) + "/grid_every_type.png";
    ASSERT_TRUE(world->screenshot(path));
    // The red bubble at (0, 0) draws red beside its white heart; the empty cell at (1, 2) stays dark.
    const std::uint32_t px = world->pixelAtWorld(g->gridToWorldPoint(0, 0) + Vec2(-13, 0));
    EXPECT_GT(testsupport::red(px), 150);
    EXPECT_GT(testsupport::red(px), testsupport::green(px) + 60);
    const std::uint32_t hole = world->pixelAtWorld(g->gridToWorldPoint(1, 2));
    EXPECT_LT(testsupport::red(hole) + testsupport::green(hole) + testsupport::blue(hole), 60);
    EXPECT_FALSE(world->logContains("Invalid spriteFrameName"));
}

// Chain thunders blink on a fixed rhythm set by their cells: all start lit; from 1 s on, each is dark for
// 1 s of every 3, and no two neighbours are ever dark at the same moment, on either row alignment.
TEST_F(BubbleGroupTest, ChainThundersBlinkInTurnsNeighboursNeverDarkTogether) {
    for (const bool half : {false, true}) {
        SCOPED_TRACE(half ? "even rows shifted" : "odd rows shifted");
        auto g = makeGrid(10, 6, half);
        fill(g.get(), {"HHHHHH", "HHHHHH", "HHHHHH", "HHHHHH"});
        const BubbleList chains = g->findAllBubbles();
        std::map<GridBubble*, int> darkTicks;
        for (int tick = 0; tick < 90; ++tick) { // 9 s in tenths
            for (const auto& b : chains) {
                if (tick < 10) {
                    EXPECT_TRUE(b->isActive()) << "lit for the first second, at tick " << tick;
                }
                if (b->isActive()) {
                    continue;
                }
                ++darkTicks[b.get()];
                EXPECT_EQ(b->getColor(), (Color3B{128, 128, 128})) << "dark chain thunders are greyed";
                for (const auto& n : g->getNeighboursAtGrid(b->getGridX(), b->getGridY())) {
                    EXPECT_TRUE(n->isActive())
                        << "(" << b->getGridX() << ", " << b->getGridY() << ") and (" << n->getGridX() << ", "
                        << n->getGridY() << ") at tick " << tick;
                }
            }
            world->advance(0.1);
        }
        for (const auto& b : chains) {
            // Dark for 1 s in each 3 s after the first second: 2 or 3 of those seconds within 9 s.
            EXPECT_GE(darkTicks[b.get()], 19);
            EXPECT_LE(darkTicks[b.get()], 31);
        }
    }
}

// The rules read the grid's cells: a change made through the grid reaches its cell at once, however long
// its bubble takes to show it, and a bubble on its way out holds no cell.
TEST_F(BubbleGroupTest, TheCellsChangeFirstAndTheirBubblesShowIt) {
    auto g = makeGrid(10, 11, false);
    fill(g.get(), {"RCHYGB"});
    auto cellMatchesSprite = [&](int x, int y) {
        const Grid::Content c = g->getGrid().get(x, y);
        GridBubble* b = g->getBubble(x, y);
        return b ? c.type == b->getType() && c.shield == b->getShield() && c.active == b->isActive()
                 : c.type == 0;
    };
    g->setShield(0, 0, 2);
    g->replaceCurseBubbleWithThunderBubble();
    // The second recolour shows 0.2 s late; its cell is red from now on.
    g->changeTypes({{3, 0}, {5, 0}}, BubbleType::Red, 0.2f);
    EXPECT_EQ(g->getGrid().getType(5, 0), BubbleType::Red);
    EXPECT_EQ(g->getBubble(5, 0)->getType(), BubbleType::Blue);
    EXPECT_EQ(g->getBubbleStats(-1)[BubbleType::Red - 1], 3) << "the next shots' colours count the cells";
    RefPtr<GridBubble> popping = g->getBubble(4, 0);
    EXPECT_EQ(g->popCells({{4, 0}}, false, -1).left, (BubbleList{popping}));
    EXPECT_FALSE(g->getGrid().isOccupied(4, 0));
    EXPECT_EQ(g->getBubble(4, 0), nullptr);
    EXPECT_EQ(popping->getParent(), g.get()) << "still playing its pop";
    // A new bubble in the emptied cell stays there while the old one finishes leaving.
    GridBubble* next = g->setBubble(BubbleType::Green, 4, 0);
    for (int step = 0; step < 8; ++step) {
        // The chain thunder blinks on its own timer; its cell follows every turn.
        world->advance(0.5);
        for (int x = 0; x < 6; ++x) {
            EXPECT_TRUE(cellMatchesSprite(x, 0)) << "cell " << x << " after " << step;
        }
    }
    EXPECT_EQ(popping->getParent(), nullptr);
    EXPECT_EQ(g->getBubble(4, 0), next);
    EXPECT_EQ(g->getGrid().getType(1, 0), BubbleType::Thunder);
    EXPECT_EQ(g->getGrid().get(0, 0).shield, 2);
}
