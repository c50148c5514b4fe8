// ReplayPlayer — plays a replay back: its inputs at their steps, its state hashes checked as it goes, and
// at the end its result compared with the one recorded.
#pragma once

#include "ReplayFile.h"
#include "SpecialTally.h"

#include <functional>
#include <string>

class ReplayPlayer {
public:
    // The exit statuses of a replay.
    static constexpr int kSame = 0;
    static constexpr int kRefused = 2;
    static constexpr int kDiverged = 4;

    // Reads the replay; false with `error` for a file that is not a replay this game can read.
    bool load(const std::string& path, std::string& error);
    const ReplayFile& getFile() const { return _file; }
    const std::string& getPath() const { return _path; }
    // False with `error` when this build is not the one that recorded it.
    bool checkBuild(std::string& error) const;
    // False with `error` when the level's content is not the one recorded.
    bool checkLevel(const std::string& levelHash, std::string& error) const;

    // Before each simulation step, with the steps completed: the inputs stamped with that count, in order.
    void inputsAt(long step, const std::function<void(const ReplayEvent&)>& apply);
    // After each simulation step: the state hash recorded there, if any, must be the game's.
    void afterStep(long step);
    // -1 while the replay goes on; once it has diverged or reached its last step, its exit status (after
    // the inputs of that step). `message` then says what happened; `summary` is the run's result line.
    int verdict(long step, const std::function<void(const ReplayEvent&)>& apply);
    const std::string& getMessage() const { return _message; }
    const std::string& getSummary() const { return _summary; }

private:
    std::string _path;
    ReplayFile _file;
    std::size_t _nextEvent = 0;
    std::size_t _nextHash = 0;
    long _lastMatch = 0;
    long _divergedAt = -1;
    std::string _message;
    std::string _summary;
    // The result line ends as the bot's does, with what became of the specials.
    SpecialTally _specials;
};
