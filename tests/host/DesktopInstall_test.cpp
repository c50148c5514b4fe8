// Where the game finds its assets and whether a folder is whole enough to start from, and the window's
// title and icon.
#include "host/desktop/DesktopInstall.h"

#include "engine/resources/FileUtils.h"
#include "support/TestWorld.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Replaces what the file held, which lets a case empty a file it may already have. Parent folders
// are made first, so a listed name such as music/b.mp3 works as it stands.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

} // namespace

TEST(DesktopInstall, AnAssetFolderIsWholeWhenEveryListedFileIsThere) {
    const fs::path root = testsupport::makeTempDir("asset-check");
    struct Case {
        const char* what;
        const char* list; // nullptr: no list at all
        std::vector<const char*> files;
        bool ok;
        std::vector<std::string> said; // what the message names besides the folder
    };
    // A file of zero bytes counts as gone, just like an absent one. The message names the first
    // five at most: with eight gone it lists a to e and then says "and 3 more".
    const Case cases[] = {
        {"complete", "# files\na.png\nmusic/b.mp3\n", {"a.png", "music/b.mp3"}, true, {}},
        {"no list", nullptr, {"a.png"}, false, {"asset-list.txt"}},
        {"a list naming nothing", "# files\n", {}, false, {"lists no files"}},
        {"one file gone", "a.png\nmusic/b.mp3\n", {"a.png"}, false, {"1 of 2", "music/b.mp3"}},
        {"one file emptied", "a.png\nmusic/b.mp3\n", {"music/b.mp3"}, false, {"a.png"}},
        {"many gone", "a\nb\nc\nd\ne\nf\ng\nh\n", {}, false, {"8 of 8", "a, b, c, d, e", "and 3 more"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A numbered folder for each case, so files of one case cannot make another look complete.
        const fs::path dir = root / std::to_string(n++);
        fs::create_directories(dir);
        if (c.list) {
            writeFile(dir / kAssetListName, c.list);
        }
        for (const char* f : c.files) {
            writeFile(dir / f, "data");
        }
        // This case lists only music/b.mp3 in its files, so a.png comes into being here, present
        // but empty. It is picked by its text, which must stay equal to the one in the table.
        if (std::string(c.what) == "one file emptied") {
            writeFile(dir / "a.png", "");
        }
        std::string error;
        EXPECT_EQ(checkAssetFolder(dir.string(), error), c.ok) << error;
        if (!c.ok) {
            // Each refusal has to name the folder, so that the user knows which one was looked at.
            EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
            for (const std::string& s : c.said) {
                EXPECT_NE(error.find(s), std::string::npos) << error;
            }
        }
    }
    std::string error;
    // An absent folder and an empty one each get a message of their own, apart from that of a
    // missing list.
    EXPECT_FALSE(checkAssetFolder((root / "nowhere").string(), error));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    fs::create_directories(root / "empty");
    EXPECT_FALSE(checkAssetFolder((root / "empty").string(), error));
    EXPECT_NE(error.find("is empty"), std::string::npos) << error;
    // The folder the build made is whole.
    EXPECT_TRUE(checkAssetFolder(FIZZLARK_ASSET_DIR, error)) << error;
}

TEST(DesktopInstall, TheGivenFolderWinsThenTheInstallThenTheBuild) {
    const fs::path root = testsupport::makeTempDir("asset-find");
    // The executable itself is never created: only its path matters, with prefix/bin leading to
    // prefix/share/fizzlark.
    const std::string exe = (root / "prefix/bin/fizzlark").string();
    const fs::path build = root / "build/assets";
    std::string error;
    // Nothing there: both places looked in are named.
    EXPECT_EQ(findAssetFolder("", exe, build.string(), error), "");
    EXPECT_NE(error.find((root / "prefix/share/fizzlark").string()), std::string::npos) << error;
    EXPECT_NE(error.find(build.string()), std::string::npos) << error;

    fs::create_directories(build);
    EXPECT_EQ(findAssetFolder("", exe, build.string(), error), build.string());
    // The build folder stays in place, so the next call shows that the install is preferred when
    // both exist.
    fs::create_directories(root / "prefix/share/fizzlark");
    EXPECT_EQ(findAssetFolder("", exe, build.string(), error), (root / "prefix/share/fizzlark").string());
    EXPECT_EQ(findAssetFolder("/given", exe, build.string(), error), "/given");
}

TEST(DesktopInstall, TheWindowGetsTheGamesTitleAndIcon) {
    // The final 0 keeps a video driver that the environment already names; otherwise the dummy one
    // lets the test run without a display.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("Fizzlark", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    engine::FileUtils::getInstance()->setAssetRoot(FIZZLARK_ASSET_DIR);
    EXPECT_TRUE(applyWindowIdentity(window));
    EXPECT_STREQ(SDL_GetWindowTitle(window), "泡泡猪乐园");
    // Without its icon file the window still gets its title.
    engine::FileUtils::getInstance()->setAssetRoot(testsupport::makeTempDir("no-icon"));
    // Clears the title set by the first call, so that the check below can pass only through the
    // second.
    SDL_SetWindowTitle(window, "");
    EXPECT_FALSE(applyWindowIdentity(window));
    EXPECT_STREQ(SDL_GetWindowTitle(window), "泡泡猪乐园");
    // The asset root belongs to a shared instance, so it is put back for tests that run later in
    // the same process.
    engine::FileUtils::getInstance()->setAssetRoot(FIZZLARK_ASSET_DIR);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
