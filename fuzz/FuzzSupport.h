// FuzzSupport — what every fuzz target shares: a quiet log, a private temp folder, fresh singletons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

// Once per process: log lines are still formatted (a bad format is a find) but go nowhere unless
// FIZZLARK_FUZZ_VERBOSE is set; reports are off; the engine's store lives in memory.
void initOnce();
// Called at the start of every input: the same random numbers for every run of one input.
void beginInput();
// A folder of this process under the system temp folder, removed when the process ends.
const std::string& tempDir();
// Writes bytes to tempDir()/relPath (folders made as needed) and returns the full path.
std::string writeTempFile(const std::string& relPath, const std::string& bytes);
// A 2 x 2 opaque PNG, for readers that need a picture beside the file under test.
const std::string& tinyPng();
// Tears down every engine and game singleton the way the test harness does, so inputs stay independent.
void resetWorld();

inline std::string asText(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace fuzzsupport
