// OutsideFile — reading a file the game is handed (a replay, a save, a level file, a script, a settings
// file): whatever the path names, the read ends, its size is bounded, and what went wrong is said in words.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The whole of `path` into `text`. Refused before a byte is read: a path that does not exist, a folder, a
// FIFO, a device or socket (reading one could wait for ever or never end), a file larger than `maxBytes`.
// False with `error` saying why in a few words ("it is a folder", "it is 7340032 bytes, more than 1048576").
bool readOutsideFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error);

// How deep [ and { nest in JSON text, strings skipped: a reader refuses a document nested deeper than any
// it writes before a parser or printer walks it.
std::size_t jsonNestingDepth(std::string_view text);

} // namespace engine
