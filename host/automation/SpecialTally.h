// SpecialTally — what became of a level's specials (stones, thunders, bombs, coins, pandoras, shields ...),
// read from the grids a game leaves step by step: the bot's result line and a replay's both end with it.
#pragma once

#include "rules/Grid.h"

#include <string>

class SpecialTally {
public:
    // Compares the grid with the one the last call saw.
    void see(const Grid& now);
    // Each time play acted on a special: a trigger went off, a blast or a burst took one, a shield took
    // a hit, a pandora changed it.
    int getSetOff() const { return _setOff; }
    // Each special that fell with the bubbles it hung from. A level teaches its specials only when wins
    // set them off rather than just drop them.
    int getDropped() const { return _dropped; }
    // " specials=S/D", the last field of a result line.
    std::string field() const;

private:
    int _setOff = 0;
    int _dropped = 0;
    Grid _seen;
};
