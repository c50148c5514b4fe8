// AtlasBuilder — renders one atlas's frames, trims and packs them, writes PNG + plist and a contact sheet.
#pragma once

#include "Manifest.h"

#include <string>

namespace art {

class AtlasBuilder {
public:
    explicit AtlasBuilder(const AtlasSpec& atlas) : _atlas(atlas) {}
    // Writes outDir/NAME.png, outDir/NAME.plist and sheetDir/NAME.png; false with a message on failure.
    bool build(const std::string& outDir, const std::string& sheetDir, std::string& error);

private:
    const AtlasSpec& _atlas;
};

} // namespace art
