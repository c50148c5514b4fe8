// ShotResolver on plain grids: bursts and shields, the specials a shot sets off (thunder, chain thunder
// lit and dark, power clear by colour and by rainbow, bomb, pandora's draws), the curse, and what falls.
#include "rules/GameIds.h"
#include "rules/ShotResolver.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// One-letter names keep the grids below readable as pictures, with 0 for an empty cell.
constexpr int R = BubbleType::Red, Y = BubbleType::Yellow, G = BubbleType::Green, B = BubbleType::Blue;
constexpr int S = BubbleType::Stone;

// 8 rows of 6 columns, odd rows shifted; `rows` pictured from the top.
Grid makeGrid(const std::vector<std::vector<int>>& rows) {
    Grid g(8, 6, false, 20.52f);
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        // A picture's row may be shorter than the grid's, and rows may be left out at the bottom;
        // those cells keep the state the new grid gave them.
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
            // The cell's values are its type, a shield of 0 and the active flag. Tests that need a
            // shield or a dark chain thunder change the grid afterwards with setShield() or
            // setActive().
            g.set(x, y, {rows[y][x], 0, true});
        }
    }
    return g;
}

// Draws given in advance, so a pandora's fate is the test's to choose.
ShotResolver::Random scripted(std::deque<int> draws) {
    // The queue is shared because the returned function outlives this call and may be copied;
    // every copy then takes from the same draws instead of starting over.
    auto queue = std::make_shared<std::deque<int>>(std::move(draws));
    // The upper bound is ignored and a scripted value is not checked against the range, so a test
    // must list values that suit the draws it expects, in the order they are made.
    return [queue](int lo, int) {
        if (queue->empty()) {
            // Once the script runs out, each draw gives the lowest value allowed, so tests without
            // draws still behave the same on every run.
            return lo;
        }
        const int v = queue->front();
        queue->pop_front();
        return v;
    };
}

// Returns the nth event of a kind, counted from 0, or null when there are too few. The pointer
// leads into the caller's vector and is good only as long as that vector is unchanged.
const ShotEvent* find(const std::vector<ShotEvent>& events, ShotEvent::Kind kind, int nth = 0) {
    for (const auto& e : events) {
        // The order of the two conditions matters: nth goes down only when the kind matches, so
        // other events are not counted.
        if (e.kind == kind && nth-- == 0) {
            return &e;
        }
    }
    return nullptr;
}

// Resolves the whole shot in one call and changes the grid in place, so tests can check both the
// events and what is left standing.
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
    // Three bubbles score 100, while the power is simply the number removed.
    EXPECT_EQ(find(events, ShotEvent::Kind::Score)->value, 100);
    EXPECT_EQ(find(events, ShotEvent::Kind::Power)->value, 3);
    const ShotEvent* falls = find(events, ShotEvent::Kind::Falls);
    ASSERT_NE(falls, nullptr);
    // 0 marks an ordinary fall of what lost its hold; the nearly bare top row further down gives
    // 1.
    EXPECT_EQ(falls->value, 0);
    EXPECT_EQ(falls->cells, (CellList{{2, 2}}));
    // Twelve bubbles and the shot make 13; three burst and one falls, which leaves 9.
    EXPECT_EQ(g.count(), 9);
}

TEST(ShotResolverTest, AShieldTakesTheHitAndStaysButCountsInTheScore) {
    Grid g = makeGrid({{R, R, Y, Y, Y, Y}});
    // One layer is used up in place of the bubble: the red at (0, 0) stays with shield 0, while
    // the unshielded red beside it goes.
    g.setShield(0, 0, 1);
    const auto events = play(g, {true, R, {0, 1}, {0, 0}});
    EXPECT_EQ(g.get(0, 0).type, R);
    EXPECT_EQ(g.get(0, 0).shield, 0);
    EXPECT_FALSE(g.isOccupied(1, 0));
    // The score is that of all three reds in the group, although only two left the grid.
    EXPECT_EQ(find(events, ShotEvent::Kind::Score)->value, ShotResolver::scoreOf(3));
}

TEST(ShotResolverTest, ANeighbouringThunderClearsItsRowShieldsAndAll) {
    Grid g = makeGrid({
        {Y, Y, Y, Y, Y, Y},
        {G, BubbleType::Thunder, G, G, G},
        {0, 0, B},
    });
    // Three layers would outlast an ordinary hit, so an empty row 1 afterwards proves that thunder
    // ignores shields.
    g.setShield(0, 1, 3);
    const auto events = play(g, {true, R, {1, 2}, {1, 1}});
    const ShotEvent* thunder = find(events, ShotEvent::Kind::Thunder);
    ASSERT_NE(thunder, nullptr);
    EXPECT_EQ(thunder->cells.size(), 5u);
    EXPECT_EQ(g.countAtRow(1), 0);
    // The shot and the blue hung from row 1 only: they fall.
    EXPECT_EQ(find(events, ShotEvent::Kind::Falls)->cells.size(), 2u);
    // Of 13 bubbles with the shot, five go with the row and two fall, so only the top row's six
    // stay.
    EXPECT_EQ(g.count(), 6);
}

TEST(ShotResolverTest, ALitChainThunderRunsUpThroughLitOnesAndADarkOneLeavesTheShotItsOwn) {
    const int C = BubbleType::ChainThunder;
    const std::vector<std::vector<int>> picture{
        {Y, Y, Y, C, Y, Y},
        {G, G, G, G, G},
        {B, B, C, B, B, B},
    };
    // Both chain thunders are lit here, since makeGrid() sets every cell active. The shot touches
    // the one in row 2; the next is two rows up and not its neighbour, so the chain finds it by
    // itself.
    Grid lit = makeGrid(picture);
    const auto events = play(lit, {true, R, {2, 3}, {2, 2}});
    ASSERT_NE(find(events, ShotEvent::Kind::ChainThunder, 1), nullptr) << "row 2, then row 0";
    EXPECT_EQ(find(events, ShotEvent::Kind::ChainThunder, 1)->cell, (Cell{3, 0}));
    // Each row scores separately: the second score is for the six bubbles of row 0 alone, not for
    // all twelve.
    EXPECT_EQ(find(events, ShotEvent::Kind::Score, 1)->value, ShotResolver::scoreOf(6));
    // Row 0 is gone: what is left falls.
    EXPECT_EQ(lit.count(), 0);

    Grid dark = makeGrid(picture);
    // Only the touched one is darkened. The chain never starts, so the lit one in row 0 does not
    // matter, and the red shot has no red beside it to burst with.
    dark.setActive(2, 2, false);
    const auto quiet = play(dark, {true, R, {2, 3}, {2, 2}});
    EXPECT_EQ(find(quiet, ShotEvent::Kind::ChainThunder), nullptr);
    EXPECT_EQ(find(quiet, ShotEvent::Kind::Falls), nullptr) << "a shot that removes nothing drops nothing";
    // A Power event comes even when nothing was removed, with the value 0.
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
    // The reds at (0, 1) and (3, 1) do not touch each other or form a group; the power clear takes
    // them by colour, and the stone between stays.
    const auto events = play(red, {true, R, {2, 2}, {2, 1}});
    const ShotEvent* clear = find(events, ShotEvent::Kind::PowerClear);
    ASSERT_NE(clear, nullptr);
    // The shot and both reds, and the power clear itself; no points for them, but power.
    EXPECT_EQ(clear->cells.size(), 4u);
    EXPECT_EQ(find(events, ShotEvent::Kind::Score), nullptr);
    EXPECT_EQ(find(events, ShotEvent::Kind::Power)->value, 4);
    EXPECT_EQ(red.getType(1, 1), S);

    Grid rainbow = makeGrid(picture);
    // The events are not needed here: the same picture with a rainbow must empty the stone's cell,
    // which the red shot left alone.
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
    // Two layers would stop an ordinary hit, but the blast takes the stone together with its
    // shield.
    g.setShield(2, 1, 2);
    const auto events = play(g, {true, BubbleType::Bomb, {2, 2}, {2, 1}});
    const ShotEvent* bomb = find(events, ShotEvent::Kind::Bomb);
    ASSERT_NE(bomb, nullptr);
    // Itself, the blues beside it, the green and the shielded stone above.
    EXPECT_EQ(bomb->cells.size(), 5u);
    // Sixteen bubbles and the bomb make 17, less the five blown out. That leaves 12 only if
    // nothing falls, and what remains still hangs from row 1 or the top.
    EXPECT_EQ(g.count(), 12);
}

TEST(ShotResolverTest, TouchingACurseFirstEndsTheShotThere) {
    // The shot also lies against the first of two reds, so it would make a burst of three if the
    // curse did not come first.
    Grid g = makeGrid({{BubbleType::Curse, R, R, Y, Y, Y}});
    const auto events = play(g, {true, R, {0, 1}, {0, 0}});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, ShotEvent::Kind::CurseHit);
    EXPECT_EQ(events.back().kind, ShotEvent::Kind::Lost);
    // Six in the row and the shot itself: even the lost shot is still in its cell.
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
    // The blast covers the pandora's cell, the yellows on both sides, the green at (1, 1) and the
    // shot, which makes 5.
    EXPECT_EQ(find(blown, ShotEvent::Kind::Power)->value, 5) << "the pandora's own turn feeds no power";

    // Drawn 0, then blue: it and its neighbours turn blue, and the shot ends without a fall.
    Grid colour = makeGrid({
        {Y, Y, Y, Y, Y, Y},
        {G, G, BubbleType::Pandora, G, G},
    });
    // The order of the draws matters: the first chooses the fate, the second is read as the colour
    // only because the fate was 0.
    const auto changed = play(colour, {true, R, {2, 2}, {2, 1}}, {0, B});
    ASSERT_NE(find(changed, ShotEvent::Kind::Pandora), nullptr);
    EXPECT_EQ(find(changed, ShotEvent::Kind::Pandora)->value, 0) << "no special: a change of colour";
    const ShotEvent* pandora = find(changed, ShotEvent::Kind::Recolour);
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
    // The three reds burst and leave two yellows in the top row. The blues still hang from those
    // yellows, so without this rule all four would stay.
    const auto events = play(g, {true, R, {0, 1}, {1, 0}});
    const ShotEvent* falls = find(events, ShotEvent::Kind::Falls);
    ASSERT_NE(falls, nullptr);
    EXPECT_EQ(falls->value, 1);
    EXPECT_EQ(g.count(), 0);
}

namespace {

// One step as the game sees it: what happened, how long it shows, and where the shot then stands.
struct SeenStep {
    std::vector<ShotEvent::Kind> kinds;
    float wait;
    bool over;
    int stage;
};

std::vector<SeenStep> stepThrough(Grid& g, Shot shot, std::deque<int> draws = {}) {
    ShotPlay play(shot);
    // Made once, outside the loop, so that draws are used up across the steps; a new one each time
    // would start the script again.
    const ShotPlay::Random random = scripted(std::move(draws));
    std::vector<SeenStep> seen;
    // The limit keeps a shot that never reports its end from hanging the test; the wrong number of
    // steps then fails the comparison.
    for (int guard = 0; guard < 100; ++guard) {
        const ShotStep step = play.next(g, random, 10);
        // The stage is read after next(), so each entry holds where the shot stands once the step
        // is done, not where it began.
        SeenStep s{{}, step.wait, step.over, idOf(play.stage())};
        for (const auto& e : step.events) {
            s.kinds.push_back(e.kind);
        }
        seen.push_back(s);
        if (step.over) {
            break;
        }
    }
    return seen;
}

} // namespace

TEST(ShotPlayTest, EachStepOfAShotComesWithItsWaitAndStage) {
    using K = ShotEvent::Kind;
    const int P = BubbleType::PowerClear;
    struct Case {
        const char* what;
        std::vector<std::vector<int>> picture;
        Shot shot;
        std::deque<int> draws;
        std::vector<SeenStep> expected;
    };
    // Each expected step lists its event kinds in order, the wait in seconds, whether the shot is
    // over, and the stage id. The power clear has four zaps because it takes four cells, the shot,
    // two reds and itself, and waits 3.01 s in all before the fall. The pandora's wait is 6 * 0.15
    // + 0.2 = 1.1 s: its own cell, two greens, two yellows and the shot change colour.
    const Case cases[] = {
        {"a burst, then the fall",
         {{Y, Y, Y, Y, Y, Y}, {Y, R, R, Y, Y}},
         {true, R, {1, 2}, {1, 1}},
         {},
         {{{K::Lands}, 0, false, -2},
          {{K::Burst, K::Score, K::Power}, 0.31f, false, 2},
          {{K::Falls}, 0, true, 2}}},
        {"a shot that removes nothing rests, and the turn ends without a fall",
         {{Y, Y, Y, Y, Y, Y}},
         {true, R, {1, 1}, {1, 0}},
         {},
         {{{K::Lands}, 0, false, -2}, {{K::Power, K::Attach}, 0.4f, false, 1}, {{}, 0, true, 1}}},
        {"a power clear lets its bubbles go one at a time, fades, and then what hangs falls",
         {{Y, Y, Y, Y, Y, Y}, {R, S, P, R, G}},
         {true, R, {2, 2}, {2, 1}},
         {},
         {{{K::Lands}, 0, false, -2},
          {{K::PowerClear, K::Power}, 0.8f, false, 13},
          {{K::PowerClearZap}, 0.3f, false, 13},
          {{K::PowerClearZap}, 0.3f, false, 13},
          {{K::PowerClearZap}, 0.3f, false, 13},
          {{K::PowerClearZap}, 0.3f, false, 13},
          {{}, 0.5f, false, 14},
          {{K::PowerClearFades}, 0.5f, false, 15},
          {{K::PowerClearEnds}, 0.01f, false, 2},
          {{K::Falls}, 0, true, 2}}},
        {"a curse touched first: the loss comes 1.5 s later",
         {{BubbleType::Curse, R, R, Y, Y, Y}},
         {true, R, {0, 1}, {0, 0}},
         {},
         {{{K::Lands}, 0, false, -2}, {{K::CurseHit}, 1.5f, false, 10}, {{K::Lost}, 0, true, 10}}},
        {"a pandora's colour change runs through it and its neighbours, then the turn ends",
         {{Y, Y, Y, Y, Y, Y}, {G, G, BubbleType::Pandora, G, G}},
         {true, R, {2, 2}, {2, 1}},
         {0, B},
         {{{K::Lands}, 0, false, -2},
          {{K::Pandora, K::Attach}, 0.5f, false, 20},
          {{K::Recolour}, 6 * 0.15f + 0.2f, false, 0},
          {{}, 0, true, 0}}},
    };
    for (const Case& c : cases) {
        Grid g = makeGrid(c.picture);
        // The grid is changed by the run and the draws are used up, so each case builds its own
        // grid and passes a copy of its draws.
        const auto seen = stepThrough(g, c.shot, c.draws);
        // This must stop the test on a mismatch, since the loop uses one index for both lists.
        ASSERT_EQ(seen.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].kinds, c.expected[i].kinds) << c.what << ", step " << i;
            EXPECT_FLOAT_EQ(seen[i].wait, c.expected[i].wait) << c.what << ", step " << i;
            EXPECT_EQ(seen[i].over, c.expected[i].over) << c.what << ", step " << i;
            EXPECT_EQ(seen[i].stage, c.expected[i].stage) << c.what << ", step " << i;
        }
    }
}

TEST(ShotPlayTest, EachStepIsDecidedOnTheGridAsItStandsThenAndDrawsOnlyWhenItComes) {
    const int C = BubbleType::ChainThunder;
    // A lit chain: the shot's row goes first; by the next step the chain thunder above has gone some
    // other way, so the chain stops and what hangs falls.
    Grid chain = makeGrid({{Y, Y, Y, C, Y, Y}, {G, G, G, G, G}, {B, B, C, B, B, B}});
    ShotPlay play({true, R, {2, 3}, {2, 2}});
    int draws = 0;
    const ShotPlay::Random counting = [&draws](int lo, int) {
        ++draws;
        return lo;
    };
    play.next(chain, counting, 10);
    // The first next() only lands the shot; this second one clears row 2 and leaves the row above
    // for a later step.
    ShotStep step = play.next(chain, counting, 10);
    ASSERT_EQ(play.stage(), ShotStage::Chain);
    EXPECT_FLOAT_EQ(step.wait, 0.3f);
    // Changing the grid between two steps shows that the chain looks for its next thunder when the
    // step comes, not from a list made at the start.
    chain.clear(3, 0);
    step = play.next(chain, counting, 10);
    EXPECT_TRUE(step.events.empty());
    EXPECT_FLOAT_EQ(step.wait, 0.01f);
    // The fall is a step of its own: this one only moves on to it, with no events and a wait of
    // 0.01 s.
    EXPECT_EQ(play.stage(), ShotStage::Falls);

    // A pandora turned bomb: its draw is made when it lands, the blast when its step comes, and a
    // pandora gone by then blows nothing up.
    Grid pandora = makeGrid({{Y, Y, BubbleType::Pandora, Y, Y, Y}, {G, G, 0, G, G}});
    ShotPlay turned({true, R, {2, 1}, {2, 0}});
    turned.next(pandora, counting, 10);
    // Starts the count again after the landing, so the 1 expected below belongs to the fate alone.
    draws = 0;
    const ShotPlay::Random bomb = [&draws](int, int) {
        ++draws;
        return 1;
    };
    step = turned.next(pandora, bomb, 10);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(turned.stage(), ShotStage::PandoraBomb);
    // The grid already shows a bomb while the blast is still to come, which gives the next lines
    // time to take it away.
    EXPECT_EQ(pandora.getType(2, 0), BubbleType::Bomb);
    pandora.clear(2, 0);
    step = turned.next(pandora, bomb, 10);
    EXPECT_TRUE(step.over);
    EXPECT_TRUE(step.events.empty());
    // Five yellows, four greens and the shot make 10.
    EXPECT_EQ(pandora.count(), 10) << "nothing blew up: the yellows, the greens and the shot stay";
}
