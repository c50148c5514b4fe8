// ReplaySession — `--record FILE` and `--replay FILE` around one run of the game: what the host does before,
// during and after the run for either.
#pragma once

#include "DesktopOptions.h"
#include "GameHooks.h"
#include "ReplayPlayer.h"
#include "ReplayRecorder.h"

#include <string>

class HostInterface;
class SolverBot;

class ReplaySession {
public:
    ReplaySession() = default;
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    // Before the data folder opens. --replay reads the replay, refuses one of another build, and sets the run
    // up as it was recorded (level, seed, frame size, and a scratch data folder, so the player's own
    // progress is never touched); --record fixes a seed when none was given. False with `error` (exit 2).
    bool prepare(DesktopOptions& options, std::string& error);
    // Once the store is open and the assets found, before the game's data loads. --record writes how the game
    // starts, the player's progress included; --replay refuses a changed level and puts the recorded progress
    // and calendar day in place. False with `error` (exit 2).
    bool start(HostInterface& host, const DesktopOptions& options, std::string& error);
    // The game's hooks with recording or replaying added; a replay shuts real input out.
    GameHooks wrap(GameHooks hooks, GameInputTarget& app, SolverBot* bot);
    // After the run: closes the recording, or prints the replay's verdict. Returns the run's exit status
    // (a replay's: 0 the same result, 4 diverged, 2 cut short).
    int finish(int status);

    bool isRecording() const { return _recording; }
    bool isReplaying() const { return _replaying; }

    // The content hash of the level(s) a run with these options plays.
    static std::string levelHash(const DesktopOptions& options);
    // How many steps the level(s) a run with these options plays can last at most; -1 with `error` when
    // the level file can't be read.
    static long stepsTheLevelCanLast(const DesktopOptions& options, std::string& error);

private:
    void apply(const ReplayEvent& event, GameInputTarget& app);
    // The recording's first line, once the game has laid itself out (its shape is part of it).
    void begin();

    bool _recording = false;
    bool _replaying = false;
    std::string _recordPath;
    ReplayRecorder _recorder;
    ReplayHeader _header;
    ReplayPlayer _player;
    int _verdict = -1;
    bool _injecting = false; // a replayed input on its way in
    std::string _scratchDir;
    GameInputTarget* _app = nullptr;
};
