// Grid on its own, with no scene: cell geometry on both row parities, neighbour order at the edges,
// colour and anchoring searches, where a flying bubble sticks, the chain search and the layout repairs.
#include "rules/GameIds.h"
#include "rules/Grid.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr float kR = 20.52f;
constexpr float kRowH = kR * 1.732f;
constexpr int R = BubbleType::Red, B = BubbleType::Blue, W = BubbleType::Rainbow;

// A grid of 6 rows x 5 columns (even rows shifted) with a picture of types, row by row.
Grid makeGrid(const std::vector<std::vector<int>>& rows, bool halfAlign = true, int totalRows = 8) {
    Grid g(totalRows, 5, halfAlign, kR);
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
            g.set(x, y, {rows[y][x], 0, true});
        }
    }
    return g;
}

std::vector<std::pair<int, int>> pairs(const CellList& cells) {
    std::vector<std::pair<int, int>> out;
    for (const Cell& c : cells) {
        out.emplace_back(c.x, c.y);
    }
    return out;
}

} // namespace

TEST(GridTest, CellsSitOnTheirRowsParityAndPointsMapBackToThem) {
    const Grid shifted(8, 5, true, kR);
    EXPECT_TRUE(shifted.isShiftedRow(0));
    EXPECT_FALSE(shifted.isShiftedRow(1));
    EXPECT_EQ(shifted.getUsableColCount(0), 4);
    EXPECT_EQ(shifted.getUsableColCount(1), 5);
    EXPECT_FLOAT_EQ(shifted.cellCentre(0, 0).x, 2 * kR);
    EXPECT_FLOAT_EQ(shifted.cellCentre(0, 1).x, kR);
    EXPECT_FLOAT_EQ(shifted.cellCentre(2, 3).y, -kRowH / 2 - 3 * kRowH);

    const GridPoint origin{100, 700};
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < shifted.getUsableColCount(y); ++x) {
            const GridPoint c = shifted.cellCentre(x, y);
            EXPECT_EQ(shifted.pointToCell({c.x + origin.x, c.y + origin.y}, origin), (Cell{x, y}));
        }
    }
    // Past the wall the column is clamped to the row's usable cells; above the grid the row is negative.
    EXPECT_EQ(shifted.pointToCell({origin.x + 5 * 2 * kR, origin.y - 1}, origin), (Cell{3, 0}));
    EXPECT_EQ(shifted.pointToCell({origin.x + 50, origin.y + 1}, origin).y, -1);
}

TEST(GridTest, NeighboursComeLeftRightAboveBelowAndStayInside) {
    const Grid g(8, 5, true, kR);
    // A shifted row's neighbours above and below lean right; the others' lean left.
    EXPECT_EQ(pairs(g.neighbourCells(2, 2)),
              (std::vector<std::pair<int, int>>{{1, 2}, {3, 2}, {2, 1}, {3, 1}, {2, 3}, {3, 3}}));
    EXPECT_EQ(pairs(g.neighbourCells(2, 1)),
              (std::vector<std::pair<int, int>>{{1, 1}, {3, 1}, {1, 0}, {2, 0}, {1, 2}, {2, 2}}));
    EXPECT_EQ(pairs(g.neighbourCells(0, 1)), (std::vector<std::pair<int, int>>{{1, 1}, {0, 0}, {0, 2}}));
}

TEST(GridTest, ConnectedSetsFollowColourThroughRainbowsAndHangingSetsAreThoseOffTheTop) {
    const Grid g = makeGrid({
        {R, R, B, B},
        {0, W, B, 0, B},
        {0, R, 0, 0, 0},
        {0, 0, 0, B, B},
    });
    // Depth first in neighbour order from the start cell.
    EXPECT_EQ(pairs(g.connected(R, 1, 2)),
              (std::vector<std::pair<int, int>>{{1, 2}, {1, 1}, {0, 0}, {1, 0}}));
    // The rainbow joins blue too.
    EXPECT_EQ(pairs(g.connected(B, 1, 1)),
              (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 0}, {3, 0}, {4, 1}}));
    // A start cell of another colour finds nothing.
    EXPECT_TRUE(g.connected(B, 0, 0).empty());
    EXPECT_EQ(g.connected(-1, 0, 0).size(), 8u);
    EXPECT_EQ(pairs(g.hanging()), (std::vector<std::pair<int, int>>{{3, 3}, {4, 3}}));
    EXPECT_EQ(g.getContentRowCount(), 4);
    EXPECT_EQ(g.countAtRow(0), 4);
}

TEST(GridTest, AFlyingBubbleSticksWithinOneAndAHalfRadiiOrAtTheCeiling) {
    const GridPoint origin{0, 0};
    Grid g = makeGrid({{R, R, R, R}});
    // Rising into row 1 under two bubbles, 1.44 radii from each: it sticks there, the first of the two hit.
    const GridPoint under = g.cellCentre(1, 1);
    const auto [cell, hit] = g.hitTest({under.x, under.y + 0.4f * kRowH}, origin);
    EXPECT_EQ(g.fromIdx(cell), (Cell{1, 1}));
    EXPECT_EQ(hit, g.toIdx({0, 0}));
    // At the cell's own centre they are two radii away: not yet touching.
    EXPECT_EQ(g.hitTest(under, origin), std::make_pair(-1, -1));
    // Two rows down nothing is near.
    EXPECT_EQ(g.hitTest(g.cellCentre(1, 3), origin), std::make_pair(-1, -1));
    // An empty top row takes the bubble at the ceiling with nothing hit.
    Grid empty(8, 5, true, kR);
    const GridPoint ceiling = empty.cellCentre(2, 0);
    EXPECT_EQ(empty.hitTest(ceiling, origin), std::make_pair(empty.toIdx({2, 0}), -1));
    // Rising straight into an occupied top-row cell: the nearest free neighbour, the occupant hit.
    Grid top = makeGrid({{0, 0, R, 0}});
    const auto [into, occupant] = top.hitTest(top.cellCentre(2, 0), origin);
    EXPECT_NE(top.fromIdx(into), (Cell{2, 0}));
    EXPECT_FALSE(top.isOccupied(top.fromIdx(into).x, top.fromIdx(into).y));
    EXPECT_EQ(occupant, top.toIdx({2, 0}));
}

TEST(GridTest, TheChainSearchTakesTheFirstLitOneWithinTheRowsInView) {
    const int C = BubbleType::ChainThunder;
    Grid g = makeGrid({
        {R, C, R, R},
        {R, R, R, R, C},
        {R, C, R, R},
    });
    g.setActive(1, 2, false);
    // Upwards from row 2: the dark one on row 2 is passed over, row 1's is found.
    EXPECT_EQ(g.closestActive(C, 2, 0, -3, 10), (Cell{4, 1}));
    // With only the lowest two rows in view, row 0 is out of reach.
    g.setActive(4, 1, false);
    EXPECT_FALSE(g.closestActive(C, 2, 0, -3, 2).isValid());
    EXPECT_EQ(g.closestActive(C, 2, 0, -3, 3), (Cell{1, 0}));
}

TEST(GridTest, RepairsGiveHangingBubblesAChainUpAndSpecialsTheirCells) {
    Grid g = makeGrid({
        {R, 0, 0, 0},
        {0, 0, 0, 0, 0},
        {0, 0, 0, B, 0},
    });
    CellList filled;
    auto fill = [&](Cell c) {
        filled.push_back(c);
        g.setType(c.x, c.y, R);
    };
    g.repairHanging(fill);
    EXPECT_EQ(filled.size(), 2u);
    EXPECT_TRUE(g.hanging().empty());

    Grid s = makeGrid({
        {0, 0, 0, 0},
        {0, 0, BubbleType::Thunder, 0, 0},
    });
    CellList specials;
    s.repairSpecials([&](Cell c) {
        specials.push_back(c);
        s.setType(c.x, c.y, B);
    });
    // The whole of row 1, then the two cells above the thunder.
    EXPECT_EQ(s.countAtRow(1), 5);
    EXPECT_EQ(pairs(s.occupiedAtRow(0)), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
    EXPECT_EQ(specials.size(), 6u);
}

TEST(GridTest, CellsOutsideAreEmptyAndWritesThereAreIgnored) {
    Grid g(4, 3, false, kR);
    g.set(-1, 0, {R, 0, true});
    g.set(3, 0, {R, 0, true});
    g.setShield(0, 0, 2); // nothing there to shield
    EXPECT_EQ(g.count(), 0);
    EXPECT_EQ(g.get(0, 0).shield, 0);
    g.set(0, 0, {R, 2, true});
    g.setType(0, 0, 0);
    EXPECT_EQ(g.get(0, 0).shield, 0) << "an emptied cell keeps nothing of its bubble";
    EXPECT_EQ(g.fromIdx(-1), Cell{});
    EXPECT_EQ(g.toIdx({-1, 2}), -1);
}
