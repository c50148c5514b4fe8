// ShotResolver — what a shot that has landed does to the grid: the curse, the special bubble next to it,
// its own burst or blast, the shields, what falls after, and the score and power of it, in order.
#pragma once

#include "rules/GameIds.h"
#include "rules/Grid.h"

#include <functional>
#include <vector>

// One thing that happens in a shot, in the order the game plays them.
struct ShotEvent {
    enum class Kind {
        Lands,        // cell: the shot's bubble takes its cell
        CurseHit,     // cell: the curse bubble it touched first; the level is lost
        Thunder,      // cell: the thunder; cells: its row, cleared
        PowerClear,   // cell: the power clear; cells: what it clears (shields do not hold)
        Pandora,      // cell: the pandora; value: what it turns into (a colour, or a special type)
        ChainThunder, // cell: one lit chain thunder of the chain; cells: its row, cleared
        Bomb,         // cell: the bomb; cells: it and its neighbours, blown out
        Burst,        // cells: the matched set, the shot last; shields among them lose a layer instead
        Falls,        // cells: every bubble left hanging (all of them when the top row is nearly bare)
        Score,        // value: points for a removal
        Power,        // value: bubbles the shot removed, for the power meter and the combo
    };
    Kind kind = Kind::Lands;
    Cell cell;
    CellList cells;
    int value = 0;
};

// What the resolver knows of the shot and the field around the grid.
struct Shot {
    bool placed = true; // false: a pandora that turned special goes off where it stands
    int type = 0;
    Cell at;  // the cell it takes (or stands in)
    Cell hit; // the bubble it touched first; no cell at the ceiling
};

class ShotResolver {
public:
    // Random whole numbers in [lo, hi): the game passes its own generator, a prediction its own.
    using Random = std::function<int(int lo, int hi)>;

    // Eight bubble radii: how far a power clear reaches.
    static constexpr float kEffectRadius = 164.16f;
    // A top row with fewer bubbles than this lets the whole grid go.
    static constexpr int kClearTopRowCount = 5;

    // The points of one removal of n bubbles.
    static int scoreOf(int n) { return 25 * n + 25; }
    // Specials that take over a shot landing next to them.
    static bool isTrigger(int type);
    // The first special neighbour of a placed shot, or the shot itself when it is a special that goes off
    // where it stands; no cell when there is none.
    static Cell findTrigger(const Grid& grid, const Shot& shot);
    // A placed colour or rainbow: the sets of three or more it joins (a rainbow's of every colour), the
    // shot last; empty when nothing bursts.
    static CellList matchedSet(const Grid& grid, const Shot& shot);
    // A bomb: itself and its neighbours.
    static CellList blastOf(const Grid& grid, Cell at);
    // The colour a power clear clears: a rainbow or a bomb clears every kind (-1); a power clear going off
    // where it stands takes the colour of a random neighbour (0 with none).
    static int powerClearColour(const Grid& grid, const Shot& shot, const Random& random);
    // What a power clear of `colour` at `trigger` clears; empty when nothing is in reach.
    static CellList powerClearTargets(const Grid& grid, const Shot& shot, Cell trigger, int colour);
    // A pandora's draw: 0 its neighbours change colour, 1 it turns bomb, 2 thunder, 3 power clear.
    static int drawPandora(const Random& random) { return random(0, 4); }
    // The colour a pandora and its neighbours change to.
    static int drawPandoraColour(const Random& random) {
        return random(BubbleType::Red, BubbleType::Orange + 1);
    }
    // The next lit chain thunder above `row` in view; no cell when the chain ends.
    static Cell chainNext(const Grid& grid, int row, int visibleRows);
    // What falls once the shot is done: everything when the top row is nearly bare, else what hangs.
    static CellList fallsOf(const Grid& grid, bool& allCleared);

    // Plays the whole shot on `grid` (changing it) and returns what happened, in order. A pandora's
    // change, and a power clear going off where it stands, draw from `random`.
    static std::vector<ShotEvent> resolve(Grid& grid, const Shot& shot, const Random& random,
                                          int visibleRows);

private:
    static void removeCells(Grid& grid, const CellList& cells, bool ignoreShield);
};
