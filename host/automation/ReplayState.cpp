// ReplayState — built on the automation dump, so a replay compares what scripts and bug reports see, plus
// the random generator, which decides the next colours long before they show.
#include "ReplayState.h"

#include "GameAutomation.h"
#include "game/GameScreen.h"
#include "level/GameLevelProfile.h"
#include "playfield/BubbleGroup.h"
#include "playfield/GridBubble.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The 48-bit generator's state, read without disturbing it: seed48 hands back the old state while setting
// a new one, so the old one is put straight back (the game never changes the generator's multiplier).
std::string randomState() {
    unsigned short probe[3] = {0, 0, 0};
    const unsigned short* old = seed48(probe);
    unsigned short state[3] = {old[0], old[1], old[2]};
    seed48(state);
    return std::to_string(state[0]) + "," + std::to_string(state[1]) + "," + std::to_string(state[2]);
}

} // namespace

std::string ReplayState::hash() {
    return replayHash(GameAutomation::dump().dump() + "|" + randomState());
}

ReplayResult ReplayState::result() {
    ReplayResult r;
    r.result = "unfinished";
    GameScreen* screen = GameScreen::instance();
    if (!screen) {
        r.gridHash = replayHash("");
        return r;
    }
    const int status = screen->getStatus();
    if ((status & 0xFF00) == KGameStatusOver) {
        const int minor = status & 0xFF;
        if (minor == KGameStatusOverShowWin || minor == KGameStatusOverShowChallenge) {
            r.result = "win";
        } else if (minor == KGameStatusOverShowFail) {
            r.result = "lose";
        }
    }
    r.score = screen->getScore();
    if (GameLevelProfile* profile = screen->getProfile()) {
        r.stars = profile->scoreToRank(r.score);
        // The player's own shots: the bonus shots fired for the bubbles left over at a win are not counted.
        r.shots = std::max(0, profile->getCurShootBubbleIdx() - screen->getAwardShotCount());
    }
    std::string cells;
    if (BubbleGroup* grid = screen->getBubbleGroup()) {
        for (const auto& b : grid->findAllBubbles()) {
            cells += std::to_string(b->getGridX()) + "," + std::to_string(b->getGridY()) + ":" +
                     std::to_string(b->getType()) + "/" + std::to_string(b->getShield()) + ";";
        }
    }
    r.gridHash = replayHash(cells);
    return r;
}

std::string ReplayState::summary(const ReplayResult& r, const std::string& level, long seed) {
    return "result=" + r.result + " level=" + level + " score=" + std::to_string(r.score) +
           " stars=" + std::to_string(r.stars) + " shots=" + std::to_string(r.shots) +
           " seed=" + std::to_string(seed);
}
