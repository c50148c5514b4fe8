// Preview — a mock of the game screen drawn from the manifest's frames, to judge the art in place.
#pragma once

#include "Manifest.h"

#include <string>
#include <vector>

namespace art {

// Writes a 480 x 720 design-unit mock of a game in theme `theme` to `path`; false when a frame is missing.
bool writeGamePreview(const std::vector<AtlasSpec>& atlases, int theme, const std::string& path,
                      std::string& error);

// Writes a mock of another screen ("menu", "win" over a dimmed screen, "levels") to `path`.
bool writeScreenPreview(const std::vector<AtlasSpec>& atlases, const std::string& screen,
                        const std::string& path, std::string& error);

} // namespace art
