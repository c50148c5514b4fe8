// ShotResolver on plain grids: bursts and shields, the specials a shot sets off (thunder, chain thunder
// lit and dark, power clear by colour and by rainbow, bomb, pandora's draws), the curse, and what falls.
#include "rules/GameIds.h"
#include "rules/ShotResolver.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

constexpr int R = BubbleType::Red, Y = BubbleType::Yellow, G = BubbleType::Green, B = BubbleType::Blue;
constexpr int S = BubbleType::Stone;

// 8 rows of 6 columns, odd rows shifted; `rows` pictured from the top.
Grid makeGrid(const std::vector<std::vector<int>>& rows) {
    Grid g(8, 6, false, 20.52f);
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
            g.set(x, y, {rows[y][x], 0, true});
        }
    }
    return g;
}

// Draws given in advance, so a pandora's fate is the test's to choose.
ShotResolver::Random scripted(std::deque<int> draws) {
    auto queue = std::make_shared<std::deque<int>>(std::move(draws));
    return [queue](int lo, int) {
        if (queue->empty()) {
            return lo;
        }
        const int v = queue->front();
        queue->pop_front();
        return v;
    };
}

const ShotEvent* find(const std::vector<ShotEvent>& events, ShotEvent::Kind kind, int nth = 0) {
    for (const auto& e : events) {
        if (e.kind == kind && nth-- == 0) {
            return &e;
        }
    }
    return nullptr;
}

std::vector<ShotEvent> play(Grid& g, Shot shot, std::deque<int> draws = {}) {
    return ShotResolver::resolve(g, shot, scripted(std::move(draws)), 10);
}

} // namespace

TEST(ShotResolverTest, ThreeOfAColourBurstAndWhatHungFromThemFalls) {
    Grid g = makeGrid({
        {Y, Y, Y, Y, Y, Y},
        {Y, R, R, Y, Y},
        {0, 0, B},
    });
    // Red lands beside the blue, under the two reds; the blue hangs from the reds alone.
    const auto events = play(g, {true, R, {1, 2}, {1, 1}});
    ASSERT_EQ(events.front().kind, ShotEvent::Kind::Lands);
    const ShotEvent* burst = find(events, ShotEvent::Kind::Burst);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->cells.size(), 3u);
    EXPECT_EQ(burst->cells.back(), (Cell{1, 2})) << "the shot comes last";
    EXPECT_EQ(find(events, ShotEvent::Kind::Score)->value, 100);
    EXPECT_EQ(find(events, ShotEvent::Kind::Power)->value, 3);
    const ShotEvent* falls = find(events, ShotEvent::Kind::Falls);
    ASSERT_NE(falls, nullptr);
    EXPECT_EQ(falls->value, 0);
    EXPECT_EQ(falls->cells, (CellList{{2, 2}}));
    EXPECT_EQ(g.count(), 9);
}

TEST(ShotResolverTest, AShieldTakesTheHitAndStaysButCountsInTheScore) {
    Grid g = makeGrid({{R, R, Y, Y, Y, Y}});
    g.setShield(0, 0, 1);
    const auto events = play(g, {true, R, {0, 1}, {0, 0}});
    EXPECT_EQ(g.get(0, 0).type, R);
    EXPECT_EQ(g.get(0, 0).shield, 0);
    EXPECT_FALSE(g.isOccupied(1, 0));
    EXPECT_EQ(find(events, ShotEvent::Kind::Score)->value, ShotResolver::scoreOf(3));
}

TEST(ShotResolverTest, ANeighbouringThunderClearsItsRowShieldsAndAll) {
    Grid g = makeGrid({
        {Y, Y, Y, Y, Y, Y},
        {G, BubbleType::Thunder, G, G, G},
        {0, 0, B},
    });
    g.setShield(0, 1, 3);
    const auto events = play(g, {true, R, {1, 2}, {1, 1}});
    const ShotEvent* thunder = find(events, ShotEvent::Kind::Thunder);
    ASSERT_NE(thunder, nullptr);
    EXPECT_EQ(thunder->cells.size(), 5u);
    EXPECT_EQ(g.countAtRow(1), 0);
    // The shot and the blue hung from row 1 only: they fall.
    EXPECT_EQ(find(events, ShotEvent::Kind::Falls)->cells.size(), 2u);
    EXPECT_EQ(g.count(), 6);
}

TEST(ShotResolverTest, ALitChainThunderRunsUpThroughLitOnesAndADarkOneLeavesTheShotItsOwn) {
    const int C = BubbleType::ChainThunder;
    const std::vector<std::vector<int>> picture{
        {Y, Y, Y, C, Y, Y},
        {G, G, G, G, G},
        {B, B, C, B, B, B},
    };
    Grid lit = makeGrid(picture);
    const auto events = play(lit, {true, R, {2, 3}, {2, 2}});
    ASSERT_NE(find(events, ShotEvent::Kind::ChainThunder, 1), nullptr) << "row 2, then row 0";
    EXPECT_EQ(find(events, ShotEvent::Kind::ChainThunder, 1)->cell, (Cell{3, 0}));
    EXPECT_EQ(find(events, ShotEvent::Kind::Score, 1)->value, ShotResolver::scoreOf(6));
    // Row 0 is gone: what is left falls.
    EXPECT_EQ(lit.count(), 0);

    Grid dark = makeGrid(picture);
    dark.setActive(2, 2, false);
    const auto quiet = play(dark, {true, R, {2, 3}, {2, 2}});
    EXPECT_EQ(find(quiet, ShotEvent::Kind::ChainThunder), nullptr);
    EXPECT_EQ(find(quiet, ShotEvent::Kind::Falls), nullptr) << "a shot that removes nothing drops nothing";
    EXPECT_EQ(find(quiet, ShotEvent::Kind::Power)->value, 0);
}

TEST(ShotResolverTest, APowerClearTakesItsColourInReachOrWithARainbowEverything) {
    const int P = BubbleType::PowerClear;
    const std::vector<std::vector<int>> picture{
        {Y, Y, Y, Y, Y, Y},
        {R, S, P, R, G},
        {0, 0, 0, 0},
    };
    Grid red = makeGrid(picture);
    const auto events = play(red, {true, R, {2, 2}, {2, 1}});
    const ShotEvent* clear = find(events, ShotEvent::Kind::PowerClear);
    ASSERT_NE(clear, nullptr);
    // The shot and both reds, and the power clear itself; no points for them, but power.
    EXPECT_EQ(clear->cells.size(), 4u);
    EXPECT_EQ(find(events, ShotEvent::Kind::Score), nullptr);
    EXPECT_EQ(find(events, ShotEvent::Kind::Power)->value, 4);
    EXPECT_EQ(red.getType(1, 1), S);

    Grid rainbow = makeGrid(picture);
    play(rainbow, {true, BubbleType::Rainbow, {2, 2}, {2, 1}});
    EXPECT_FALSE(rainbow.isOccupied(1, 1)) << "stones go too";
    EXPECT_FALSE(rainbow.isOccupied(2, 2)) << "and the rainbow itself";
}

TEST(ShotResolverTest, ABombBlowsOutItselfAndItsNeighbours) {
    Grid g = makeGrid({
        {Y, Y, Y, Y, Y, Y},
        {G, G, S, S, G},
        {B, B, 0, B, B, B},
    });
    g.setShield(2, 1, 2);
    const auto events = play(g, {true, BubbleType::Bomb, {2, 2}, {2, 1}});
    const ShotEvent* bomb = find(events, ShotEvent::Kind::Bomb);
    ASSERT_NE(bomb, nullptr);
    // Itself, the blues beside it, the green and the shielded stone above.
    EXPECT_EQ(bomb->cells.size(), 5u);
    EXPECT_EQ(g.count(), 12);
}

TEST(ShotResolverTest, TouchingACurseFirstEndsTheShotThere) {
    Grid g = makeGrid({{BubbleType::Curse, R, R, Y, Y, Y}});
    const auto events = play(g, {true, R, {0, 1}, {0, 0}});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.back().kind, ShotEvent::Kind::CurseHit);
    EXPECT_EQ(g.count(), 7) << "nothing bursts";
}

TEST(ShotResolverTest, APandorasDrawDecidesItsFate) {
    // Drawn 1: it turns into a bomb and goes off where it stands.
    Grid bomb = makeGrid({
        {Y, Y, BubbleType::Pandora, Y, Y, Y},
        {G, G, 0, G, G},
    });
    const auto blown = play(bomb, {true, R, {2, 1}, {2, 0}}, {1});
    ASSERT_NE(find(blown, ShotEvent::Kind::Bomb), nullptr);
    EXPECT_EQ(find(blown, ShotEvent::Kind::Bomb)->cell, (Cell{2, 0}));
    EXPECT_EQ(find(blown, ShotEvent::Kind::Power)->value, 5) << "the pandora's own turn feeds no power";

    // Drawn 0, then blue: it and its neighbours turn blue, and the shot ends without a fall.
    Grid colour = makeGrid({
        {Y, Y, Y, Y, Y, Y},
        {G, G, BubbleType::Pandora, G, G},
    });
    const auto changed = play(colour, {true, R, {2, 2}, {2, 1}}, {0, B});
    const ShotEvent* pandora = find(changed, ShotEvent::Kind::Pandora);
    ASSERT_NE(pandora, nullptr);
    EXPECT_EQ(pandora->value, B);
    for (const Cell& c : pandora->cells) {
        EXPECT_EQ(colour.getType(c.x, c.y), B);
    }
    EXPECT_EQ(find(changed, ShotEvent::Kind::Falls), nullptr);
}

TEST(ShotResolverTest, ANearlyBareTopRowLetsEverythingFall) {
    Grid g = makeGrid({
        {0, R, R, Y, Y, 0},
        {0, 0, B, B},
    });
    const auto events = play(g, {true, R, {0, 1}, {1, 0}});
    const ShotEvent* falls = find(events, ShotEvent::Kind::Falls);
    ASSERT_NE(falls, nullptr);
    EXPECT_EQ(falls->value, 1);
    EXPECT_EQ(g.count(), 0);
}
