// A start the game refuses, told to a player with no terminal: on a real (virtual) X display a second copy
// and a data folder that can't be used show their reason in the game's own window, drawn with its own
// fonts, in Chinese with the folder named; with no display at all the game says so in one line.
#include "GameRun.h"
#include "engine/render/Image.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

// Runs the game on a virtual display with a script over the refusal's window; returns its exit status.
int runOnDisplay(const std::string& dir, const std::string& before, const std::string& shot) {
    std::ofstream(dir + "/script.txt") << "wait 1\nscreenshot " << shot << "\nquit\n";
    const std::string cmd = xvfbRun("1024x900x24") + before +
                            " env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 \"" +
                            std::getenv("FIZZLARK_EXE") + "\" --report-url \"\" --data-dir \"" + dir +
                            "/data\" --script \"" + dir + "/script.txt\" 2>\"" + dir + "/stderr.txt\"";
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace

TEST(RefusedStartE2E, ASecondCopyAndAFolderThatCantBeUsedAreToldInTheGamesOwnWindow) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup.sh installs it)";
    }
    const std::string dir = testsupport::makeTempDir("e2e_refused_start");
    std::filesystem::create_directories(dir + "/data");
    struct Case {
        const char* name;
        std::string before; // what holds the folder while the game starts
        const char* line;   // the terminal's line
    } cases[] = {
        // Another copy holds the folder's lock while this one starts.
        {"running", "flock \"" + dir + "/data/fizzlark.lock\"", "is already running with this data folder"},
        {"folder", "", "data folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "folder") {
            // A lock file that is a folder: the data folder can't be used.
            std::filesystem::remove(dir + "/data/fizzlark.lock");
            std::filesystem::create_directories(dir + "/data/fizzlark.lock");
        }
        const std::string shot = dir + "/" + c.name + ".png";
        EXPECT_EQ(runOnDisplay(dir, c.before, shot), 2);
        const std::string err = readFile(dir + "/stderr.txt");
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        EXPECT_EQ(err.find("no glyph"), std::string::npos) << err;
        engine::Image picture;
        ASSERT_TRUE(picture.initWithPngFile(shot)) << err;
        EXPECT_EQ(picture.getWidth(), 480);
        EXPECT_EQ(picture.getHeight(), 800);
        // The night blue behind text of many shades: drawn words, not an empty window.
        std::set<std::uint32_t> colours;
        for (int y = 0; y < picture.getHeight(); y += 3) {
            for (int x = 0; x < picture.getWidth(); x += 3) {
                const std::uint8_t* p = picture.pixelAt(x, y);
                colours.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
            }
        }
        EXPECT_GT(colours.size(), 50u);
        const std::uint8_t* corner = picture.pixelAt(0, 0);
        EXPECT_EQ(corner[0], 18);
        EXPECT_EQ(corner[1], 22);
        EXPECT_EQ(corner[2], 40);
        EXPECT_FALSE(std::filesystem::exists(dir + "/data/store.sqlite"))
            << "nothing in the folder is touched";
    }
}

TEST(RefusedStartE2E, WithNoDisplayTheGameSaysSoInOneLine) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_no_display");
    GameRun r = runCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \"" +
                               std::string(std::getenv("FIZZLARK_EXE")) +
                               "\" --report-url \"\" --data-dir \"" + dir + "/data\"",
                           dir + "/stderr.txt");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("fizzlark: no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/data")) << "the data folder is not touched";
}
