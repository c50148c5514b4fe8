// AtlasBuilder — renders the frames of the atlases of one picture, trims and packs them, writes the PNG,
// one plist per atlas and a contact sheet per atlas.
#pragma once

#include "FontRaster.h"
#include "Manifest.h"

#include <string>
#include <vector>

namespace art {

// Where the glyphs of the fonts an atlas carries come from: the font recipe and the faces.
struct FontSource {
    fontraster::Recipe recipe;
    std::string regularFace, boldFace;
    int faceIndex = 0;
};

class AtlasBuilder {
public:
    // The atlases drawn on one picture, the one that owns it first (see textureGroup). `fonts` is needed
    // only when one of them carries fonts.
    AtlasBuilder(std::vector<const AtlasSpec*> group, const FontSource* fonts)
        : _group(std::move(group)), _fonts(fonts) {}
    // Writes outDir/OWNER.png, outDir/NAME.plist and sheetDir/NAME.png for every atlas of the group, and
    // outDir/FONT.fnt for every font they carry; false with a message on failure.
    bool build(const std::string& outDir, const std::string& sheetDir, std::string& error);

private:
    std::vector<const AtlasSpec*> _group;
    const FontSource* _fonts;
};

} // namespace art
