// fizzlark_art — bakes the sprite atlases listed in assets/art/manifest.txt (all, or one with --atlas).
#include "AppIcon.h"
#include "AtlasBuilder.h"
#include "Manifest.h"
#include "Preview.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

// Turns the command line into one of three jobs, tried in a fixed order: application icons, a
// preview picture, or the atlas bake. The first job that applies ends the run, so --icons wins
// over --preview, and both win over baking. Icons are written before any manifest is read; the
// other two jobs share one parsed atlas list. The bake also loads the font recipe when an atlas
// carries fonts, then hands each picture's group of atlases to a builder. Exit status is 2 for an
// unknown option or a missing manifest path, 1 when a job fails, and 0 on success.
int main(int argc, char** argv) {
    std::string manifest, atlasName, outDir = ".", sheetDir = ".", preview, iconDir, iconName = "fizzlark",
                                     windowIcon, fontRecipe;
    // The faces of the number fonts some atlases carry; the Debian paths unless told otherwise.
    art::FontSource fonts;
    fonts.regularFace = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    fonts.boldFace = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
    fonts.faceIndex = 2;
    int previewTheme = 1;
    std::string previewScreen = "game";
    // Options are read strictly in pairs, a key and then its value, so a repeated key keeps its
    // last value. A lone argument never enters the loop: with argc 2, i + 1 is already 2, the
    // manifest stays empty and the usage text is printed.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key == "--manifest") {
            manifest = argv[i + 1];
        } else if (key == "--atlas") {
            atlasName = argv[i + 1];
        } else if (key == "--out") {
            outDir = argv[i + 1];
        } else if (key == "--sheets") {
            sheetDir = argv[i + 1];
        } else if (key == "--preview") {
            preview = argv[i + 1];
        } else if (key == "--screen") {
            previewScreen = argv[i + 1];
        } else if (key == "--theme") {
            // atoi gives 0 for text that doesn't start with a number, so a mistyped theme arrives
            // as theme 0 and not as an error.
            previewTheme = std::atoi(argv[i + 1]);
        } else if (key == "--icons") {
            iconDir = argv[i + 1];
        } else if (key == "--icon-name") {
            iconName = argv[i + 1];
        } else if (key == "--window-icon") {
            windowIcon = argv[i + 1];
        } else if (key == "--fonts") {
            fontRecipe = argv[i + 1];
        } else if (key == "--regular") {
            fonts.regularFace = argv[i + 1];
        } else if (key == "--bold") {
            fonts.boldFace = argv[i + 1];
        } else if (key == "--face") {
            fonts.faceIndex = std::atoi(argv[i + 1]);
        } else {
            std::fprintf(stderr, "fizzlark_art: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (!iconDir.empty()) {
        // The application icon needs no manifest: it is the game's face on the desktop, not a frame.
        std::string error;
        if (!art::writeAppIcons(iconDir, iconName, windowIcon, error)) {
            std::fprintf(stderr, "fizzlark_art: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (manifest.empty()) {
        std::fprintf(stderr,
                     "usage: fizzlark_art --manifest FILE [--atlas NAME] [--out DIR] [--sheets DIR]\n"
                     "                    [--fonts RECIPE] [--regular TTC] [--bold TTC] [--face N]\n"
                     "       fizzlark_art --manifest FILE --preview OUT.png [--screen "
                     "game|menu|win|levels] [--theme N]\n"
                     "       fizzlark_art --icons HICOLOR_DIR [--icon-name NAME] [--window-icon OUT.png]\n");
        return 2;
    }
    std::vector<art::AtlasSpec> atlases;
    std::string error;
    if (!art::parseManifest(manifest, atlases, error)) {
        std::fprintf(stderr, "fizzlark_art: %s\n", error.c_str());
        return 1;
    }
    if (!preview.empty()) {
        // A review aid: the game screen mocked up from the manifest's frames.
        bool ok = previewScreen == "game" ? art::writeGamePreview(atlases, previewTheme, preview, error)
                                          : art::writeScreenPreview(atlases, previewScreen, preview, error);
        if (!ok) {
            std::fprintf(stderr, "fizzlark_art: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // The font recipe sits beside the art folder unless named.
    if (fontRecipe.empty()) {
        // For assets/art/manifest.txt the last slash is at 10, which gives
        // assets/art/../fonts/fonts.txt. A bare manifest.txt has no slash, so the path starts from
        // the current folder: ./../fonts/fonts.txt.
        auto slash = manifest.rfind('/');
        fontRecipe = (slash == std::string::npos ? std::string(".") : manifest.substr(0, slash)) +
                     "/../fonts/fonts.txt";
    }
    bool needFonts = false;
    for (const auto& atlas : atlases) {
        // The whole manifest is scanned, not just the atlas picked with --atlas, so one atlas with
        // fonts makes the recipe necessary for every bake. Without any, the recipe file is never
        // opened.
        needFonts = needFonts || !atlas.fonts.empty();
    }
    if (needFonts) {
        std::ifstream in(fontRecipe, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // A file that failed to open leaves its fail state on in, and copying the buffer doesn't
        // clear it, so testing in after the copy still catches it. The parsed recipe must land in
        // fonts before the loop below, where builders receive a pointer to it.
        if (!in || !fontraster::parseRecipe(text.str(), fonts.recipe)) {
            std::fprintf(stderr, "fizzlark_art: cannot read the font recipe %s\n", fontRecipe.c_str());
            return 1;
        }
    }
    bool found = false;
    for (const auto& atlas : atlases) {
        if (!atlasName.empty() && atlas.name != atlasName) {
            continue;
        }
        // Set before the texture test because the name did match, even if the atlas is then
        // skipped. Without --atlas it stays false only when the list is empty.
        found = true;
        if (!atlas.texture.empty()) {
            // An atlas that names a texture has no picture of its own to bake. A full run passes
            // over it quietly, but asking for it by name is an error that points to the atlas to
            // build instead.
            if (!atlasName.empty()) {
                std::fprintf(stderr, "fizzlark_art: %s is drawn on the picture of %s: build that one\n",
                             atlas.name.c_str(), atlas.texture.c_str());
                return 1;
            }
            continue; // built with the atlas that owns its picture
        }
        // The group is picked from the full list, not the filtered one, since atlases drawn on
        // another's picture are skipped above and can join the bake only here.
        art::AtlasBuilder builder(art::textureGroup(atlases, atlas.name), &fonts);
        // The first failure ends the run, so atlases later in the manifest are not attempted.
        if (!builder.build(outDir, sheetDir, error)) {
            std::fprintf(stderr, "fizzlark_art: %s: %s\n", atlas.name.c_str(), error.c_str());
            return 1;
        }
    }
    if (!found) {
        std::fprintf(stderr, "fizzlark_art: no atlas named %s in %s\n", atlasName.c_str(), manifest.c_str());
        return 1;
    }
    return 0;
}
