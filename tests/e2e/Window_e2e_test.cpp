// The windowed game, as a player on a desktop starts it: on a virtual X display with a short screen, the
// default window opens, fits the screen keeping its shape, draws the menus and quits cleanly.
#include "GameRun.h"
#include "engine/render/Image.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

TEST(WindowE2E, TheDefaultWindowFitsAShortScreenAndDrawsTheMenus) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup.sh installs it)";
    }
    const std::string dir = testsupport::makeTempDir("e2e_window");
    const std::string shot = dir + "/menu.png";
    std::ofstream(dir + "/script.txt") << "wait 7\nscreenshot " << shot << "\nquit\n";
    // A real video driver instead of the tests' dummy one; the display's GL libraries keep caches for the
    // life of the process, which the leak checker would report.
    const std::string wrapper =
        "xvfb-run -a -s \"-screen 0 1366x728x24\" env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 ";
    const char* exe = std::getenv("FIZZLARK_EXE");
    const std::string cmd = wrapper + "\"" + exe + "\" --report-url \"\" --data-dir \"" + dir +
                            "/data\" --script \"" + dir + "/script.txt\" 2>\"" + dir + "/stderr.txt\"";
    const int raw = std::system(cmd.c_str());
    const std::string err = readFile(dir + "/stderr.txt");
    ASSERT_EQ(raw, 0) << err;
    ASSERT_TRUE(std::filesystem::exists(shot)) << err;
    // 800 - 48 rows of title-bar room would not fit 728: the window shrinks to 408 x 680.
    engine::Image picture;
    ASSERT_TRUE(picture.initWithPngFile(shot)) << err;
    EXPECT_EQ(picture.getWidth(), 408) << err;
    EXPECT_EQ(picture.getHeight(), 680) << err;
    EXPECT_GT(std::filesystem::file_size(shot), 20000u) << "a drawn menu, not an empty frame";
    EXPECT_EQ(err.find("Invalid spriteFrameName"), std::string::npos) << err;
    EXPECT_EQ(err.find("[E]"), std::string::npos) << err;
}
