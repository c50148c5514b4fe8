// ReplayRecorder — a line at a time, so a crash or a kill leaves a replay that reads up to its last input.
#include "ReplayRecorder.h"

#include "ReplayState.h"
#include "engine/base/Log.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Recordings a killed run left beside this target ("best.replay.recording-4242"): the process that wrote
// one is gone when no process has its id.
void removeStaleRecordings(const std::string& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path = fs::absolute(target, ec);
    const std::string prefix = path.filename().string() + ".recording-";
    for (const auto& entry : fs::directory_iterator(path.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) {
            continue;
        }
        const std::string pid = name.substr(prefix.size());
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) {
            continue;
        }
        if (::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    }
}

} // namespace

ReplayRecorder::~ReplayRecorder() {
    if (_file) {
        std::fclose(_file);
    }
    // A run that never started leaves the target as it was, and no recording of its own.
    if (!_started && !_tempPath.empty()) {
        std::remove(_tempPath.c_str());
    }
}

bool ReplayRecorder::open(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = "--record: cannot write " + path + " (" +
                (S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file") + ")";
        return false;
    }
    removeStaleRecordings(path);
    // The recording is made beside its place and takes the name only once the game has started: a start
    // that is refused leaves an earlier replay of that name alone.
    _tempPath = path + ".recording-" + std::to_string(::getpid());
    _file = std::fopen(_tempPath.c_str(), "wb");
    if (!_file) {
        error = "--record: cannot write " + path + " (" + std::strerror(errno) + ")";
        _tempPath.clear();
        return false;
    }
    _path = path;
    return true;
}

void ReplayRecorder::start(const ReplayHeader& header) {
    _every = header.hashEvery > 0 ? header.hashEvery : ReplayFile::kHashEvery;
    _started = true;
    // The open file goes on being written under its new name.
    if (std::rename(_tempPath.c_str(), _path.c_str()) != 0) {
        ELOG_ERROR("the replay could not take the name %s (%s); it is recorded in %s", _path.c_str(),
                   std::strerror(errno), _tempPath.c_str());
        _path = _tempPath;
    }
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
