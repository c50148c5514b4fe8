// ReplayState — the game as a replay sees it: one hash of everything that decides what happens next, and
// the result of the run.
#pragma once

#include "ReplayFile.h"

#include <string>

class ReplayState {
public:
    // The running screen, the game's state, the player's data and the random generator's state, hashed:
    // two runs that agree here go on alike.
    static std::string hash();
    // How the run stands: its result, score, stars, shots taken and a hash of the grid.
    static ReplayResult result();
    // "result=win level=1-1 score=... stars=... shots=... seed=...", as the bot's games print it.
    static std::string summary(const ReplayResult& result, const std::string& level, long seed);
};
