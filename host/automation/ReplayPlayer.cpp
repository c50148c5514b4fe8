// ReplayPlayer — a replay proves its result only if every state hash along the way and the end agree.
#include "ReplayPlayer.h"

#include "ReplayState.h"

#include "engine/base/OutsideFile.h"
#include "game/GameScreen.h"
#include "playfield/BubbleGroup.h"

namespace {
// A replay is a few hundred kilobytes at most; a file far beyond that is not one.
constexpr std::size_t kMaxReplayBytes = 64u << 20;
} // namespace

// The path is kept even when reading fails, so getPath() still names the file. The cursors and the
// divergence mark are not rewound here, so a player serves one replay from one load.
bool ReplayPlayer::load(const std::string& path, std::string& error) {
    _path = path;
    std::string text;
    if (!engine::readOutsideFile(path, kMaxReplayBytes, text, error)) {
        return false;
    }
    return _file.read(text, error);
}

bool ReplayPlayer::checkBuild(std::string& error) const {
    // The whole build string must match, version name, version code and commit alike, since a
    // replay holds only inputs and relies on the same code to turn them into the same game.
    if (_file.getHeader().build != ReplayFile::buildVersion()) {
        error = "it was recorded by " + _file.getHeader().build + ", and this is " +
                ReplayFile::buildVersion() + "; another build may play the same inputs differently";
        return false;
    }
    return true;
}

bool ReplayPlayer::checkLevel(const std::string& levelHash, std::string& error) const {
    if (_file.getHeader().levelHash != levelHash) {
        const ReplayHeader& h = _file.getHeader();
        // A level file is named ahead of a level; with neither, the run began at the menu and may
        // have played several.
        const std::string what = !h.levelFile.empty() ? "the level file " + h.levelFile
                                 : !h.level.empty()   ? "level " + h.level
                                                      : "the levels";
        error = what + " changed since it was recorded";
        return false;
    }
    return true;
}

// The cursor only moves forward, and ReplayFile refuses steps that go backwards, so each input is
// applied once and in file order. Calling again with the same step applies nothing more.
void ReplayPlayer::inputsAt(long step, const std::function<void(const ReplayEvent&)>& apply) {
    const auto& events = _file.getEvents();
    while (_nextEvent < events.size() && events[_nextEvent].step <= step) {
        apply(events[_nextEvent++]);
    }
}

void ReplayPlayer::afterStep(long step) {
    if (GameScreen* screen = GameScreen::instance(); screen && screen->getBubbleGroup()) {
        _specials.see(screen->getBubbleGroup()->getGrid());
    }
    const auto& hashes = _file.getHashes();
    // The first divergence ends the checking for good, as later hashes would differ only in
    // consequence. With hashes at 30, 60 and 90 and a mismatch at 60, _lastMatch stays 30,
    // _divergedAt becomes 60 and 90 is not compared.
    while (_divergedAt < 0 && _nextHash < hashes.size() && hashes[_nextHash].first <= step) {
        if (hashes[_nextHash].first == step && hashes[_nextHash].second != ReplayState::hash()) {
            _divergedAt = step;
        } else {
            _lastMatch = hashes[_nextHash].first;
        }
        ++_nextHash;
    }
}

int ReplayPlayer::verdict(long step, const std::function<void(const ReplayEvent&)>& apply) {
    const ReplayHeader& h = _file.getHeader();
    const std::string level = !h.levelFile.empty() ? h.levelFile : !h.level.empty() ? h.level : "menu";
    // Divergence is judged before the end of the file, so it is reported at once and also outranks
    // a recording that was cut short.
    if (_divergedAt >= 0) {
        _summary = ReplayState::summary(ReplayState::result(), level, h.seed) + _specials.field();
        _message = "replay " + _path + " diverged at step " + std::to_string(_divergedAt) +
                   ": the game's state there is not the one recorded (it last agreed at step " +
                   std::to_string(_lastMatch) + ")";
        return kDiverged;
    }
    if (step < _file.getLastStep()) {
        return -1;
    }
    // Inputs stamped with the last step have no simulation step after them, yet they can change
    // the state, so they must go in before the result is taken.
    inputsAt(step, apply);
    const ReplayResult now = ReplayState::result();
    _summary = ReplayState::summary(now, level, h.seed) + _specials.field();
    // This return must stay ahead of the comparison below, which dereferences a result that a
    // cut-short file does not have.
    if (!_file.isComplete()) {
        _message =
            "replay " + _path + " is cut short at step " + std::to_string(step) +
            " (the recording stopped before the game ended): played up to there, with no result to prove";
        return kRefused;
    }
    // Both must agree: the same score, stars, shots and grid with another end hash still counts as
    // diverged.
    if (now != *_file.getResult() || ReplayState::hash() != _file.getEndHash()) {
        _message = "replay " + _path + " diverged at step " + std::to_string(step) +
                   ": the result is not the one recorded (" +
                   ReplayState::summary(*_file.getResult(), level, h.seed) + ")";
        return kDiverged;
    }
    _message = "replay " + _path + ": the same result as recorded, after " + std::to_string(step) + " steps";
    return kSame;
}
