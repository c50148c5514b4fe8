// Log — formatting and fan-out of diagnostic lines.
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine::log {
namespace {

// Filters, formats and delivers log lines, with one mutex guarding the settings and the sink list
// shared by the functions below. A write takes the lock just long enough to check the level and
// copy what it needs, then formats and delivers without it. Sink ids count up from 1 and are not
// reused after removal.
struct State {
    std::mutex mutex;
    LogLevel level = LogLevel::Info;
    bool toStderr = true;
    int nextId = 1;
    std::vector<std::pair<int, LogSink>> sinks;
};

State& state() {
    // Built on first use, so logging works even from another static object's constructor.
    static State s;
    return s;
}

const char* levelName(LogLevel l) {
    switch (l) {
    case LogLevel::Debug:
        return "D";
    case LogLevel::Info:
        return "I";
    case LogLevel::Warn:
        return "W";
    case LogLevel::Error:
        return "E";
    case LogLevel::Off:
        break;
    }
    return "?";
}

} // namespace

void setLevel(LogLevel level) {
    std::lock_guard lock(state().mutex);
    state().level = level;
}

LogLevel getLevel() {
    std::lock_guard lock(state().mutex);
    return state().level;
}

// Matching is exact and case-sensitive; an unknown word leaves out untouched.
bool parseLevel(const std::string& word, LogLevel& out) {
    static const std::pair<const char*, LogLevel> names[] = {{"debug", LogLevel::Debug},
                                                             {"info", LogLevel::Info},
                                                             {"warn", LogLevel::Warn},
                                                             {"error", LogLevel::Error},
                                                             {"off", LogLevel::Off}};
    for (const auto& [name, level] : names) {
        if (word == name) {
            out = level;
            return true;
        }
    }
    return false;
}

int addSink(LogSink sink) {
    std::lock_guard lock(state().mutex);
    int id = state().nextId++;
    state().sinks.emplace_back(id, std::move(sink));
    return id;
}

void removeSink(int id) {
    std::lock_guard lock(state().mutex);
    auto& sinks = state().sinks;
    std::erase_if(sinks, [id](const auto& s) { return s.first == id; });
}

void setStderrEnabled(bool on) {
    std::lock_guard lock(state().mutex);
    state().toStderr = on;
}

void write(LogLevel level, const char* fmt, ...) {
    std::vector<std::pair<int, LogSink>> sinks;
    bool toStderr;
    {
        std::lock_guard lock(state().mutex);
        // With the level at Warn, Info is dropped and Error passes. Off needs its own test,
        // because a line written at level Off would not compare below it.
        if (level < state().level || state().level == LogLevel::Off) {
            return;
        }
        // Delivery uses this copy, so a sink removed by another thread meanwhile can still receive
        // this line.
        sinks = state().sinks;
        toStderr = state().toStderr;
    }
    char small[512];
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The first vsnprintf uses up args; a second pass for long text needs its own copy, taken
    // beforehand.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    std::string line;
    if (n < 0) {
        // Formatting failed, so the raw format string is logged rather than losing the line.
        line = fmt;
    } else if (static_cast<size_t>(n) < sizeof small) {
        // n excludes the terminator, so 511 characters still fit the stack buffer and 512 take the
        // branch below.
        line.assign(small, static_cast<size_t>(n));
    } else {
        // The extra byte gives vsnprintf room for its terminator; the second resize trims it off
        // again.
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), fmt, copy);
        line.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    if (toStderr) {
        std::fprintf(stderr, "[%s] %s\n", levelName(level), line.c_str());
    }
    // Sinks run outside the lock so that one may log or detach itself.
    for (auto& [id, sink] : sinks) {
        sink(level, line);
    }
}

} // namespace engine::log
