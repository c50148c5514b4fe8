// Manifest — the hand-edited list of atlases and the frames each one holds, with their drawing recipes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace art {

// Recipe parameters as written in the manifest (key=value); typed reads with a fallback.
class Params {
public:
    void set(const std::string& key, const std::string& value) { _values[key] = value; }
    bool has(const std::string& key) const { return _values.count(key) != 0; }
    std::string str(const std::string& key, const std::string& fallback = "") const;
    double num(const std::string& key, double fallback = 0) const;
    int integer(const std::string& key, int fallback = 0) const {
        return static_cast<int>(num(key, fallback));
    }

private:
    std::map<std::string, std::string> _values;
};

// One sprite frame: its name in the atlas, its untrimmed size in design units and how to draw it.
struct FrameSpec {
    std::string name;
    double width = 0;
    double height = 0;
    std::string recipe;
    Params params;
    int line = 0;
};

struct AtlasSpec {
    std::string name;
    std::vector<FrameSpec> frames;
    // The atlas whose picture also holds these frames ("" for a picture of its own): atlases drawn
    // together share one texture, so the renderer draws them in one call.
    std::string texture;
    // Number fonts of the font recipe whose glyphs go on this atlas's picture ("font NAME" lines).
    std::vector<std::string> fonts;

    const std::string& textureName() const { return texture.empty() ? name : texture; }
};

// Reads the manifest; on a malformed line returns false with a message naming the line.
bool parseManifest(const std::string& path, std::vector<AtlasSpec>& atlases, std::string& error);
// The atlases drawn on the picture of `owner` (an atlas with a picture of its own): the owner first.
std::vector<const AtlasSpec*> textureGroup(const std::vector<AtlasSpec>& atlases, const std::string& owner);

} // namespace art
