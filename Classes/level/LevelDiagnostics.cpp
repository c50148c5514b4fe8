// LevelDiagnostics — a log sink that stamps the level parsers' warnings with their line.
#include "level/LevelDiagnostics.h"

#include "engine/base/Log.h"

namespace {
thread_local int tCurrentLine = 0;
} // namespace

void LevelDiagnostics::setLine(int line) {
    tCurrentLine = line;
}

LevelDiagnostics::LevelDiagnostics() : _thread(std::this_thread::get_id()) {
    tCurrentLine = 0;
    _sink = engine::log::addSink([this](engine::LogLevel level, const std::string& message) {
        if (level == engine::LogLevel::Warn && std::this_thread::get_id() == _thread) {
            _entries.push_back({tCurrentLine, message});
        }
    });
}

LevelDiagnostics::~LevelDiagnostics() {
    engine::log::removeSink(_sink);
}
