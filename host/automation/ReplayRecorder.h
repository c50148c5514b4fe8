// ReplayRecorder — writes a replay as the game runs: the start, each input with its step, a state hash every
// few steps and the result, every line flushed at once.
#pragma once

#include "ReplayFile.h"

#include <cstdio>
#include <string>

class ReplayRecorder {
public:
    ReplayRecorder() = default;
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Creates the recording beside `path` (and removes those that killed runs left there); false with
    // `error` when it can't be written. It takes the name `path` at start(): a run that never starts
    // leaves `path` as it was.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return _file != nullptr; }
    // How the game started: the first line, written before anything else.
    void start(const ReplayHeader& header);
    bool isStarted() const { return _started; }
    // An input that reached the game, stamped with the steps completed then.
    void input(const ReplayEvent& event);
    // Called after every simulation step with the steps completed: a state hash every hashEvery steps.
    void afterStep(long step);
    // The run is over: its result and last state hash close the file.
    void finish(long step);

private:
    void write(const std::string& line);

    std::FILE* _file = nullptr;
    std::string _path;
    std::string _tempPath; // where it is written until it takes its name
    int _every = ReplayFile::kHashEvery;
    bool _failed = false;
    bool _started = false;
};
