// AtlasBuilder — renders the frames of the atlases of one picture, trims and packs them, writes the PNG,
// one plist per atlas and a contact sheet per atlas.
#pragma once

#include "Manifest.h"

#include <string>
#include <vector>

namespace art {

class AtlasBuilder {
public:
    // The atlases drawn on one picture, the one that owns it first (see textureGroup).
    explicit AtlasBuilder(std::vector<const AtlasSpec*> group) : _group(std::move(group)) {}
    // Writes outDir/OWNER.png, outDir/NAME.plist and sheetDir/NAME.png for every atlas of the group; false
    // with a message on failure.
    bool build(const std::string& outDir, const std::string& sheetDir, std::string& error);

private:
    std::vector<const AtlasSpec*> _group;
};

} // namespace art
