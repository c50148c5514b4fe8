// Preview — a mock of the game screen drawn from the manifest's frames, to judge the art in place.
#pragma once

#include "Manifest.h"

#include <string>
#include <vector>

namespace art {

// Writes a 480 x 720 design-unit mock of a game in theme `theme` to `path`; false when a frame is missing.
bool writeGamePreview(const std::vector<AtlasSpec>& atlases, int theme, const std::string& path,
                      std::string& error);

} // namespace art
