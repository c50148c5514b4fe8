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
        Lands,           // cell: the shot's bubble takes its cell
        CurseHit,        // cell: the curse bubble it touched first; the level is lost
        Thunder,         // cell: the thunder; cells: its row, cleared
        PowerClear,      // cell: the power clear; cells: what it clears (shields do not hold)
        Pandora,         // cell: the pandora; value: the special it turns into, or 0: it and its
                         // neighbours change colour (a Recolour follows)
        ChainThunder,    // cell: one lit chain thunder of the chain; cells: its row, cleared
        Bomb,            // cell: the bomb; cells: it and its neighbours, blown out
        Burst,           // cells: the matched set, the shot last; shields among them lose a layer instead
        Falls,           // cells: every bubble left hanging (all of them when the top row is nearly bare);
                         // value 1 when that is the whole grid
        Score,           // cell: where the points show; value: points for a removal
        Power,           // value: bubbles the shot removed, for the power meter and the combo
        Attach,          // cell: the shot, which rests and nudges the bubbles around it
        Recolour,        // cell: the pandora; cells: it and its neighbours; value: the colour they take
        PowerClearZap,   // one of the power clear's bubbles is let go (the next, in its order)
        PowerClearFades, // the power clear's light dies down
        PowerClearEnds,  // and is gone
        Lost,            // cell: the curse bubble; the level is lost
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

// What a shot does now, and how long the game lets it show before the next step.
struct ShotStep {
    std::vector<ShotEvent> events;
    float wait = 0;    // seconds before the next step; 0: the next step follows at once
    bool over = false; // the shot is done: what it leads to is decided now
};

// Where a shot stands between its steps. The numbers are the ones the game has always reported for a
// running shot (its tests and tools read them).
enum class ShotStage : int {
    Land = -1,             // the shot takes its cell (a step of its own, passed at once)
    Resolve = -2,          // it, or the special beside it, goes off (passed at once)
    Idle = 0,              // nothing running, or a shot that ends without falls at its next step
    Settles = 1,           // the shot removed nothing: it rests, and the turn ends
    Falls = 2,             // what hangs falls at the next step, and the turn ends
    Chain = 3,             // a chain thunder passes its flash to the next one
    Curse = 10,            // the shot touched a curse bubble first: the level is lost
    PowerClearZap = 13,    // the power clear lets its bubbles go one at a time
    PowerClearFade = 14,   // its light dies down
    PowerClearEnd = 15,    // and is gone
    PandoraRecolour = 20,  // the pandora and its neighbours take one colour
    PandoraBomb = 21,      // the pandora, now a bomb, goes off
    PandoraThunder = 22,   // now a thunder
    PandoraPowerClear = 23 // now a power clear
};

class ShotResolver;

// One shot, step by step: each step is decided on the grid as it stands at that moment (the game's grid
// moves on between steps: bubbles pop, chain thunders blink), so every random draw a step needs is made
// when the step comes, never before.
class ShotPlay {
public:
    using Random = std::function<int(int lo, int hi)>;

    ShotPlay() = default;
    explicit ShotPlay(const Shot& shot)
        : _shot(shot), _stage(shot.placed ? ShotStage::Land : ShotStage::Resolve) {}

    // The next step, decided on `grid`, which it changes as the step does. `visibleRows`: the grid's rows
    // in view (a chain passes only through those).
    ShotStep next(Grid& grid, const Random& random, int visibleRows);
    ShotStage stage() const { return _stage; }
    const Shot& shot() const { return _shot; }

private:
    ShotStep resolveShot(Grid& grid, const Random& random, int visibleRows);
    ShotStep chainStep(Grid& grid, int visibleRows);

    Shot _shot;
    ShotStage _stage = ShotStage::Idle;
    Cell _chain;       // the next chain thunder
    Cell _pandora;     // the pandora that changed
    int _zapsLeft = 0; // power clear bubbles still to let go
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

    // Plays the whole shot on `grid` (changing it), every step at once, and returns what happened, in
    // order. A pandora's change, and a power clear going off where it stands, draw from `random`.
    static std::vector<ShotEvent> resolve(Grid& grid, const Shot& shot, const Random& random,
                                          int visibleRows);

    // Takes `cells` out of `grid`; without `ignoreShield` a shielded bubble loses a layer instead.
    static void removeCells(Grid& grid, const CellList& cells, bool ignoreShield);
};
