// Every frame that assets/art/manifest.txt lists must be in the baked atlas it is listed in, with the
// size the manifest gives it, and the plist must describe its texture the way the engine reads it.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ListedFrame {
    std::string name;
    double width = 0, height = 0;
    int line = 0;
};

// Reads only what the check needs: atlas names, frame names (sequences expanded) and sizes.
std::map<std::string, std::vector<ListedFrame>> readManifest(const std::string& path) {
    std::map<std::string, std::vector<ListedFrame>> atlases;
    std::ifstream in(path);
    std::string line, current;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') {
            continue;
        }
        if (kind == "atlas") {
            words >> current;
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

const tinyxml2::XMLElement* dictValue(const tinyxml2::XMLElement* dict, const std::string& key) {
    for (auto* e = dict ? dict->FirstChildElement("key") : nullptr; e; e = e->NextSiblingElement("key")) {
        if (e->GetText() && key == e->GetText()) {
            return e->NextSiblingElement();
        }
    }
    return nullptr;
}

std::vector<int> numbers(const char* text) {
    std::vector<int> out;
    std::string cur;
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

TEST(AtlasManifest, ListsAtlasesAndFrames) {
    auto atlases = readManifest(KManifest);
    ASSERT_FALSE(atlases.empty()) << "no atlas in " << KManifest;
    for (auto& [name, frames] : atlases) {
        EXPECT_FALSE(frames.empty()) << name << " lists no frame";
    }
}

TEST(AtlasManifest, EveryListedFrameIsInItsBakedAtlas) {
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
        EXPECT_EQ(std::string(texName->GetText()), atlas + ".png");
        EXPECT_TRUE(std::ifstream(std::string(FIZZLARK_ASSET_DIR) + "/" + atlas + ".png").good());
        auto* scale = dictValue(meta, "scale");
        ASSERT_NE(scale, nullptr);
        EXPECT_DOUBLE_EQ(scale->DoubleText(), 2.0);
        std::vector<int> texSize = numbers(dictValue(meta, "size")->GetText());
        ASSERT_EQ(texSize.size(), 2u);

        std::set<std::string> listed;
        for (const ListedFrame& f : frames) {
            listed.insert(f.name);
            auto* entry = dictValue(framesDict, f.name);
            if (entry == nullptr) {
                ADD_FAILURE() << "frame " << f.name << " (manifest line " << f.line << ") is missing from "
                              << atlas;
                continue;
            }
            std::vector<int> rect = numbers(dictValue(entry, "frame")->GetText());
            std::vector<int> source = numbers(dictValue(entry, "sourceSize")->GetText());
            std::vector<int> trimmed = numbers(dictValue(entry, "sourceColorRect")->GetText());
            ASSERT_EQ(rect.size(), 4u) << f.name;
            ASSERT_EQ(source.size(), 2u) << f.name;
            ASSERT_EQ(trimmed.size(), 4u) << f.name;
            EXPECT_EQ(source[0], std::lround(f.width * 2)) << f.name;
            EXPECT_EQ(source[1], std::lround(f.height * 2)) << f.name;
            EXPECT_TRUE(rect[0] >= 0 && rect[1] >= 0 && rect[0] + rect[2] <= texSize[0] &&
                        rect[1] + rect[3] <= texSize[1])
                << f.name << " lies outside the texture";
            EXPECT_TRUE(trimmed[0] >= 0 && trimmed[1] >= 0 && trimmed[0] + trimmed[2] <= source[0] &&
                        trimmed[1] + trimmed[3] <= source[1])
                << f.name << " is trimmed outside its own image";
            EXPECT_EQ(rect[2], trimmed[2]) << f.name;
            EXPECT_EQ(rect[3], trimmed[3]) << f.name;
        }
        // Nothing unlisted slips in either: the manifest is the one place that names frames.
        for (auto* k = framesDict->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
            EXPECT_TRUE(listed.count(k->GetText())) << atlas << " holds unlisted frame " << k->GetText();
        }
    }
}

} // namespace
