// The windowed game, as a player on a desktop starts it: on a virtual X display with a short screen, the
// default window opens, fits the screen keeping its shape, draws the menus and quits cleanly.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Width and height from a PNG's header, or {0, 0}.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) {
        return {0, 0};
    }
    auto be32 = [&](int at) {
        return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
               (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
    };
    return {be32(16), be32(20)};
}

} // namespace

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
    EXPECT_EQ(pngSize(shot), std::make_pair(std::uint32_t{408}, std::uint32_t{680})) << err;
    EXPECT_GT(std::filesystem::file_size(shot), 20000u) << "a drawn menu, not an empty frame";
    EXPECT_EQ(err.find("Invalid spriteFrameName"), std::string::npos) << err;
    EXPECT_EQ(err.find("[E]"), std::string::npos) << err;
}
