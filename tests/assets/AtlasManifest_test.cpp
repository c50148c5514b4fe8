// Every frame that assets/art/manifest.txt lists must be in the baked atlas it is listed in, with the
// size the manifest gives it, and the plist must describe its texture the way the engine reads it.
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Sizes are in manifest units, half the pixel sizes in the baked plist. The line number serves
// failure messages; frames of one sequence share it.
struct ListedFrame {
    std::string name;
    double width = 0, height = 0;
    int line = 0;
};

// The picture each atlas is drawn on ("texture=OWNER", else its own), by atlas name.
std::map<std::string, std::string> textureOwners(const std::string& path);

// Reads only what the check needs: atlas names, frame names (sequences expanded) and sizes.
std::map<std::string, std::vector<ListedFrame>> readManifest(const std::string& path) {
    std::map<std::string, std::vector<ListedFrame>> atlases;
    std::ifstream in(path);
    std::string line, current;
    int lineNo = 0;
    // Atlas lines switch current, and the frames that follow are filed under it until the next
    // atlas line. Blank lines fail the first read and are skipped together with # lines; other
    // kinds of line are ignored.
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') {
            continue;
        }
        if (kind == "atlas") {
            words >> current;
            // Makes the entry even if no frame follows, so that an empty atlas reaches the test
            // that rejects it.
            atlases[current];
        } else if (kind == "frame") {
            ListedFrame f;
            f.line = lineNo;
            words >> f.name >> f.width >> f.height;
            atlases[current].push_back(f);
        } else if (kind == "seq") {
            std::string prefix;
            int count = 0;
            ListedFrame f;
            f.line = lineNo;
            words >> prefix >> count >> f.width >> f.height;
            // Numbers start at 1 and are padded to two digits, so prefix bubble with count 3 gives
            // bubble_01, bubble_02 and bubble_03.
            for (int i = 1; i <= count; ++i) {
                char suffix[16];
                std::snprintf(suffix, sizeof suffix, "_%.2d", i);
                f.name = prefix + suffix;
                atlases[current].push_back(f);
            }
        }
    }
    return atlases;
}

std::map<std::string, std::string> textureOwners(const std::string& path) {
    std::map<std::string, std::string> owners;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name, texture;
        if (words >> kind >> name && kind == "atlas") {
            // If nothing follows the name, texture stays empty and the atlas owns its picture. The
            // prefix has eight characters, so texture=map_y yields map_y. The setting is
            // recognised only directly after the name.
            words >> texture;
            owners[name] = texture.rfind("texture=", 0) == 0 ? texture.substr(8) : name;
        }
    }
    return owners;
}

// A plist dict is a flat run of siblings, each key followed by its value, so the value is the
// element after the matching key. Nested dicts are not searched. A null dict gives null, which
// lets a caller pass one lookup's result straight into the next.
const tinyxml2::XMLElement* dictValue(const tinyxml2::XMLElement* dict, const std::string& key) {
    for (auto* e = dict ? dict->FirstChildElement("key") : nullptr; e; e = e->NextSiblingElement("key")) {
        if (e->GetText() && key == e->GetText()) {
            return e->NextSiblingElement();
        }
    }
    return nullptr;
}

// Pulls the integers out of text such as {{2,3},{40,50}}, giving 2, 3, 40, 50; braces, commas and
// spaces just end a number. Null text gives an empty list, which the size checks in the atlas test
// then catch.
std::vector<int> numbers(const char* text) {
    std::vector<int> out;
    std::string cur;
    // The loop has no end condition because the terminating zero must still pass through the else
    // branch: that is what stores a number standing at the very end of the text.
    for (const char* p = text ? text : "";; ++p) {
        if ((*p >= '0' && *p <= '9') || *p == '-') {
            cur += *p;
        } else {
            if (!cur.empty()) {
                out.push_back(std::stoi(cur));
            }
            cur.clear();
            if (!*p) {
                break;
            }
        }
    }
    return out;
}

const std::string KManifest = std::string(FIZZLARK_SOURCE_DIR) + "/assets/art/manifest.txt";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Width and height from a PNG's IHDR chunk; {0, 0} when the file is not a PNG.
std::pair<int, int> pngSize(const std::string& path) {
    std::string b = readAll(path);
    // The signature takes 8 bytes and the IHDR chunk's length and type another 8, so width starts
    // at 16 and height at 20, and 24 bytes must be there. The signature's first byte is not a
    // letter, so the comparison starts at the second.
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) {
        return {0, 0};
    }
    // PNG stores numbers with the high byte first: 00 00 08 00 is 2048. The casts keep bytes above
    // 127 from being sign-extended.
    auto be = [&](size_t at) {
        return (uint8_t(b[at]) << 24) | (uint8_t(b[at + 1]) << 16) | (uint8_t(b[at + 2]) << 8) |
               uint8_t(b[at + 3]);
    };
    return {int(be(16)), int(be(20))};
}

TEST(AtlasManifest, ListsAtlasesAndFrames) {
    auto atlases = readManifest(KManifest);
    // The frame checks below loop over the manifest, so one that could not be read would let those
    // loops pass without checking anything.
    ASSERT_FALSE(atlases.empty()) << "no atlas in " << KManifest;
    for (auto& [name, frames] : atlases) {
        EXPECT_FALSE(frames.empty()) << name << " lists no frame";
    }
}

TEST(AtlasManifest, EveryListedFrameIsInItsBakedAtlas) {
    const std::map<std::string, std::string> owners = textureOwners(KManifest);
    for (auto& [atlas, frames] : readManifest(KManifest)) {
        SCOPED_TRACE(atlas);
        std::string plist = std::string(FIZZLARK_ASSET_DIR) + "/" + atlas + ".plist";
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.LoadFile(plist.c_str()), tinyxml2::XML_SUCCESS) << "cannot read " << plist;
        auto* root = doc.FirstChildElement("plist")
                         ? doc.FirstChildElement("plist")->FirstChildElement("dict")
                         : nullptr;
        auto* meta = dictValue(root, "metadata");
        auto* framesDict = dictValue(root, "frames");
        ASSERT_NE(meta, nullptr);
        ASSERT_NE(framesDict, nullptr);
        auto* texName = dictValue(meta, "textureFileName");
        ASSERT_NE(texName, nullptr);
        const std::string picture = owners.at(atlas) + ".png";
        EXPECT_EQ(std::string(texName->GetText()), picture);
        auto [pngW, pngH] = pngSize(std::string(FIZZLARK_ASSET_DIR) + "/" + picture);
        auto* scale = dictValue(meta, "scale");
        ASSERT_NE(scale, nullptr);
        EXPECT_DOUBLE_EQ(scale->DoubleText(), 2.0);
        std::vector<int> texSize = numbers(dictValue(meta, "size")->GetText());
        ASSERT_EQ(texSize.size(), 2u);
        EXPECT_EQ(texSize[0], pngW) << "texture width of " << atlas;
        EXPECT_EQ(texSize[1], pngH) << "texture height of " << atlas;

        std::set<std::string> listed;
        for (const ListedFrame& f : frames) {
            listed.insert(f.name);
            auto* entry = dictValue(framesDict, f.name);
            // Reported without stopping the test, so one run can list several missing frames; the
            // checks after this need the entry and are skipped.
            if (entry == nullptr) {
                ADD_FAILURE() << "frame " << f.name << " (manifest line " << f.line << ") is missing from "
                              << atlas;
                continue;
            }
            // rect is the place in the texture, source the full size before trimming, and trimmed
            // the part of that image that was kept. Both rectangles read x, y, width, height.
            std::vector<int> rect = numbers(dictValue(entry, "frame")->GetText());
            std::vector<int> source = numbers(dictValue(entry, "sourceSize")->GetText());
            std::vector<int> trimmed = numbers(dictValue(entry, "sourceColorRect")->GetText());
            ASSERT_EQ(rect.size(), 4u) << f.name;
            ASSERT_EQ(source.size(), 2u) << f.name;
            ASSERT_EQ(trimmed.size(), 4u) << f.name;
            // The plist holds pixels at scale 2, rounded to the nearest: a manifest width of 10.3
            // makes 20.6 and expects 21.
            EXPECT_EQ(source[0], std::lround(f.width * 2)) << f.name;
            EXPECT_EQ(source[1], std::lround(f.height * 2)) << f.name;
            EXPECT_TRUE(rect[0] >= 0 && rect[1] >= 0 && rect[0] + rect[2] <= texSize[0] &&
                        rect[1] + rect[3] <= texSize[1])
                << f.name << " lies outside the texture";
            EXPECT_TRUE(trimmed[0] >= 0 && trimmed[1] >= 0 && trimmed[0] + trimmed[2] <= source[0] &&
                        trimmed[1] + trimmed[3] <= source[1])
                << f.name << " is trimmed outside its own image";
            // The stored rectangle must have the size of the kept part, so that pixels map one to
            // one.
            EXPECT_EQ(rect[2], trimmed[2]) << f.name;
            EXPECT_EQ(rect[3], trimmed[3]) << f.name;
        }
        // Nothing unlisted slips in either: the manifest is the one place that names frames.
        for (auto* k = framesDict->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
            EXPECT_TRUE(listed.count(k->GetText())) << atlas << " holds unlisted frame " << k->GetText();
        }
    }
}

// A frame the atlas marks opaque is drawn without blending: a transparent pixel in it would show as a hole
// or a dark fringe. The full-screen backgrounds must be marked, or they blend for nothing.
TEST(AtlasManifest, FramesMarkedOpaqueHaveNoTransparentPixel) {
    const std::map<std::string, std::string> owners = textureOwners(KManifest);
    std::set<std::string> opaqueFrames;
    for (auto& [atlas, frames] : readManifest(KManifest)) {
        SCOPED_TRACE(atlas);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.LoadFile((std::string(FIZZLARK_ASSET_DIR) + "/" + atlas + ".plist").c_str()),
                  tinyxml2::XML_SUCCESS);
        auto* framesDict = dictValue(doc.FirstChildElement("plist")->FirstChildElement("dict"), "frames");
        // Loaded at the first opaque frame and kept for the rest of the atlas, so an atlas without
        // one decodes no picture.
        engine::Image picture;
        for (const ListedFrame& f : frames) {
            auto* entry = dictValue(framesDict, f.name);
            auto* opaque = entry ? dictValue(entry, "opaque") : nullptr;
            // A plist boolean is an element named true or false with no text, so its name is what
            // tells. A missing opaque key means not opaque.
            if (!opaque || std::string(opaque->Name()) != "true") {
                continue;
            }
            opaqueFrames.insert(atlas + ":" + f.name);
            if (picture.isEmpty()) {
                ASSERT_TRUE(picture.initWithPngFile(std::string(FIZZLARK_ASSET_DIR) + "/" + owners.at(atlas) +
                                                    ".png"));
            }
            std::vector<int> rect = numbers(dictValue(entry, "frame")->GetText());
            int holes = 0;
            for (int y = rect[1]; y < rect[1] + rect[3]; ++y) {
                for (int x = rect[0]; x < rect[0] + rect[2]; ++x) {
                    holes += picture.pixelAt(x, y)[3] != 255;
                }
            }
            EXPECT_EQ(holes, 0) << f.name;
        }
    }
    // Without this, a set of atlases with no opaque marks at all would pass, since the loop above
    // would skip every frame.
    for (const char* background : {"map_theme01_back:theme_back", "map_main_bg:main_bg"}) {
        EXPECT_TRUE(opaqueFrames.count(background)) << background;
    }
}

// Baking the same manifest again gives the same bytes, so a rebuild never churns the assets.
TEST(AtlasManifest, BakingIsReproducible) {
    std::string tool = std::string(FIZZLARK_BINARY_DIR) + "/tools/art/fizzlark_art";
    if (!std::ifstream(tool).good()) {
        GTEST_SKIP() << "the art tool is not built in this tree";
    }
    std::string dir = std::string(FIZZLARK_BINARY_DIR) + "/atlas-repro-test";
    std::filesystem::create_directories(dir + "/sheets");
    std::string cmd = "'" + tool + "' --manifest '" + KManifest + "' --atlas map_game_elements --out '" +
                      dir + "' --sheets '" + dir + "/sheets' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const char* ext : {".png", ".plist"}) {
        std::string fresh = readAll(dir + "/map_game_elements" + ext);
        std::string built = readAll(std::string(FIZZLARK_ASSET_DIR) + "/map_game_elements" + ext);
        // Two missing files would both read as empty and compare equal, so the fresh one must have
        // content. Comparing inside EXPECT_TRUE keeps a mismatch from printing the binary
        // contents.
        EXPECT_FALSE(fresh.empty());
        EXPECT_TRUE(fresh == built) << "map_game_elements" << ext << " differs between two bakes";
    }
}

// A manifest mistake stops the bake with a message that names the line, instead of a half-written atlas.
TEST(AtlasManifest, BadManifestLineIsReported) {
    std::string tool = std::string(FIZZLARK_BINARY_DIR) + "/tools/art/fizzlark_art";
    if (!std::ifstream(tool).good()) {
        GTEST_SKIP() << "the art tool is not built in this tree";
    }
    std::string dir = std::string(FIZZLARK_BINARY_DIR) + "/atlas-bad-test";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"atlas map_x\nframe a 10 10 nosuchrecipe\n", "unknown recipe"},
        {"atlas map_x\nframe a 10 10 bubble\nframe a 10 10 bubble\n", "duplicate frame a"},
        {"frame a 10 10 bubble\n", "before the first atlas"},
        {"atlas map_x\nframe a -4 10 bubble\n", "size out of range"},
        {"atlas map_x\nframe a 10 10 bubble color\n", "without '='"},
        {"atlas map_y\nframe a 10 10 bubble\natlas map_x texture=map_z\nframe b 10 10 bubble\n",
         "is not an atlas above"},
    };
    for (const Case& c : cases) {
        std::string manifest = dir + "/manifest.txt";
        {
            // The inner block closes the stream, so the whole manifest is written out before the
            // tool opens it.
            std::ofstream out(manifest);
            out << c.text;
        }
        // Both output streams go to a file, because the test has to find the message there;
        // system() gives back just the exit status.
        std::string cmd = "'" + tool + "' --manifest '" + manifest + "' --out '" + dir + "' --sheets '" +
                          dir + "' > '" + dir + "/log.txt' 2>&1";
        EXPECT_NE(std::system(cmd.c_str()), 0) << c.text;
        std::string log = readAll(dir + "/log.txt");
        EXPECT_NE(log.find(c.message), std::string::npos) << c.text << " gave: " << log;
        // The cases share one directory that is not emptied between them, so a plist left by one
        // would also fail those after it.
        EXPECT_FALSE(std::ifstream(dir + "/map_x.plist").good())
            << "a failed bake left " << dir << "/map_x.plist";
    }
}

} // namespace
