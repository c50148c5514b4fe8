// ReplayRecorder — a line at a time, so a crash or a kill leaves a replay that reads up to its last input.
#include "ReplayRecorder.h"

#include "ReplayState.h"
#include "engine/base/Log.h"

#include <cerrno>
#include <cstring>

ReplayRecorder::~ReplayRecorder() {
    if (_file) {
        std::fclose(_file);
    }
}

bool ReplayRecorder::open(const std::string& path, std::string& error) {
    _file = std::fopen(path.c_str(), "wb");
    if (!_file) {
        error = "--record: cannot write " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    _path = path;
    return true;
}

void ReplayRecorder::start(const ReplayHeader& header) {
    _every = header.hashEvery > 0 ? header.hashEvery : ReplayFile::kHashEvery;
    _started = true;
    write(ReplayFile::headerLine(header));
}

void ReplayRecorder::write(const std::string& line) {
    if (!_file || _failed) {
        return;
    }
    if (std::fputs(line.c_str(), _file) < 0 || std::fflush(_file) != 0) {
        // The game plays on; the replay is what is lost, and the player is told once.
        _failed = true;
        ELOG_ERROR("the replay %s could not be written further (%s); it ends here", _path.c_str(),
                   std::strerror(errno));
    }
}

void ReplayRecorder::input(const ReplayEvent& event) {
    write(ReplayFile::eventLine(event));
}

void ReplayRecorder::afterStep(long step) {
    if (_file && step % _every == 0) {
        write(ReplayFile::hashLine(step, ReplayState::hash()));
    }
}

void ReplayRecorder::finish(long step) {
    if (!_file) {
        return;
    }
    write(ReplayFile::endLine(step, ReplayState::result(), ReplayState::hash()));
    std::fclose(_file);
    _file = nullptr;
}
