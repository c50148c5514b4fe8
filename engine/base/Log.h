// Log — printf-style diagnostic lines with a level, written to stderr and to any attached sink.
#pragma once

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

// Receives every line at or above the current level; tests attach one to assert on messages.
using LogSink = std::function<void(LogLevel, const std::string&)>;

namespace log {
void setLevel(LogLevel level);
LogLevel getLevel();
// Parses "debug", "info", "warn", "error", "off"; false when the word is unknown.
bool parseLevel(const std::string& word, LogLevel& out);
// Adds a sink and returns its id, for removeSink.
int addSink(LogSink sink);
void removeSink(int id);
// Whether lines also go to stderr (tests may silence it).
void setStderrEnabled(bool on);
void write(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
} // namespace log

} // namespace engine

#define ELOG(...) ::engine::log::write(::engine::LogLevel::Info, __VA_ARGS__)
#define ELOG_DEBUG(...) ::engine::log::write(::engine::LogLevel::Debug, __VA_ARGS__)
#define ELOG_WARN(...) ::engine::log::write(::engine::LogLevel::Warn, __VA_ARGS__)
#define ELOG_ERROR(...) ::engine::log::write(::engine::LogLevel::Error, __VA_ARGS__)
