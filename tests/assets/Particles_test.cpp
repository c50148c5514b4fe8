// Particle systems: every system the game adds exists as a readable property list whose texture exists.

#include "engine/render/Image.h"
#include "engine/resources/Plist.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Holds the property list of each particle system named here against what a running system needs.
// readPlist flattens the root dict of a file into a string map, and the one test looks values up
// in that map and compares them with their limits. The texture rectangle is also measured against
// the size read from the picture itself. A failed ASSERT ends the whole test, so systems later in
// the list are then not looked at, while a failed EXPECT lets the loop go on.
const char* const kSystems[] = {"bubble_bomb_flare",
                                "cannon_shoot",
                                "game_complete_bubble_fall",
                                "bubble_bomb_explode_01_embed",
                                "bubble_bomb_explode_02_embed",
                                "win_star_explode",
                                "main_bird_star",
                                "main_snow",
                                "win_flower_fall"};

// The root dict of a property list as key -> element text ("true"/"false" for booleans).
bool readPlist(const fs::path& path, std::map<std::string, std::string>& out) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* plist = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* dict = plist != nullptr ? plist->FirstChildElement("dict") : nullptr;
    if (dict == nullptr)
        return false;
    // Keys and values are siblings, so the walk goes from key to key and takes the element right
    // after each as its value. The contents of nested dicts are not entered.
    for (const tinyxml2::XMLElement* key = dict->FirstChildElement("key"); key != nullptr;
         key = key->NextSiblingElement("key")) {
        const tinyxml2::XMLElement* value = key->NextSiblingElement();
        if (value == nullptr || key->GetText() == nullptr)
            return false;
        const std::string kind = value->Name();
        // A boolean carries its value in the element's name and has no text, so the name is
        // stored. An element without text gives an empty string, and a repeated key keeps its last
        // value.
        out[key->GetText()] =
            kind == "true" || kind == "false" ? kind : (value->GetText() ? value->GetText() : "");
    }
    return true;
}

} // namespace

TEST(Particles, EverySystemIsReadableAndItsTextureExists) {
    const fs::path assets = FIZZLARK_ASSET_DIR;
    for (const char* name : kSystems) {
        SCOPED_TRACE(name);
        std::map<std::string, std::string> keys;
        ASSERT_TRUE(readPlist(assets / "particle" / (std::string(name) + ".plist"), keys));
        // The key is checked before it is parsed: operator[] would add an empty string for a
        // missing one, and std::stoi throws on that.
        ASSERT_TRUE(keys.count("maxParticles"));
        EXPECT_GT(std::stoi(keys["maxParticles"]), 0);
        ASSERT_TRUE(keys.count("particleLifespan"));
        EXPECT_GT(std::stod(keys["particleLifespan"]), 0.0);
        ASSERT_TRUE(keys.count("duration"));
        const double duration = std::stod(keys["duration"]);
        // A duration of -1 means the system runs on without end; 0 and other negative values are
        // refused.
        EXPECT_TRUE(duration == -1.0 || duration > 0.0);
        ASSERT_TRUE(keys.count("startParticleSize"));
        EXPECT_GT(std::stod(keys["startParticleSize"]), 0.0);
        // No separate check for the key is needed: a missing one reads as an empty string and
        // matches neither word.
        EXPECT_TRUE(keys["blendAdditive"] == "true" || keys["blendAdditive"] == "false");
        ASSERT_TRUE(keys.count("textureFileName"));
        EXPECT_TRUE(fs::exists(assets / keys["textureFileName"])) << keys["textureFileName"];
        // One picture of shapes for every system: each shows its own cell of it.
        EXPECT_EQ(keys["textureFileName"], "particle/particles.png");
        ASSERT_TRUE(keys.count("textureRect"));
        float rect[4];
        ASSERT_TRUE(engine::Plist::parseNumbers(keys["textureRect"], rect, 4)) << keys["textureRect"];
        int w = 0, h = 0;
        ASSERT_TRUE(engine::Image::readPngFileSize((assets / keys["textureFileName"]).string(), w, h));
        // The rectangle is x, y, width, height. In a picture 128 wide, x 64 with width 64 just
        // fits (128 <= 128), while x 65 does not.
        EXPECT_TRUE(rect[0] >= 0 && rect[1] >= 0 && rect[2] > 0 && rect[3] > 0 && rect[0] + rect[2] <= w &&
                    rect[1] + rect[3] <= h)
            << keys["textureRect"];
        // Systems that are removed when finished must finish: only the ones kept on screen run for ever.
        const std::string n = name;
        if (n != "bubble_bomb_flare" && n != "main_bird_star" && n != "main_snow") {
            EXPECT_GT(duration, 0.0);
        }
    }
}
