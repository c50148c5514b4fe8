// The windowed game, as a player on a desktop starts it: on a virtual X display with a short screen, the
// default window opens, fits the screen keeping its shape, draws the menus and quits cleanly; resized to
// any shape or made full screen it shows the whole picture letterboxed and clicks land on what is drawn.
#include "GameRun.h"
#include "engine/render/Image.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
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
        xvfbRun("1366x728x24") + "env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 ";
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

namespace {

// The design the menus are laid out in when the game starts in a 3:5 window.
constexpr float kDesignW = 480, kDesignH = 800;
// The calm colour round the picture.
constexpr std::uint8_t kFrame[3] = {18, 22, 40};

struct Shape {
    const char* name;
    int w, h;               // the window's drawable; 1366 x 768 is the full screen
    const char* before;     // script lines that bring the window to this shape
    float buttonX, buttonY; // a menu button, in design units
    const char* opens;      // what a click on it must lead to
};

// Where a design point of the run's picture is drawn in a w x h window (pixels from the top left).
void designToWindow(int w, int h, float x, float y, int& px, int& py) {
    const float s = std::min(static_cast<float>(w) / kDesignW, static_cast<float>(h) / kDesignH);
    const float ox = (static_cast<float>(w) - kDesignW * s) / 2,
                oy = (static_cast<float>(h) - kDesignH * s) / 2;
    px = static_cast<int>(std::lround(ox + x * s));
    py = static_cast<int>(std::lround(static_cast<float>(h) - (oy + y * s)));
}

bool isFrameColour(const std::uint8_t* p) {
    return std::abs(p[0] - kFrame[0]) <= 2 && std::abs(p[1] - kFrame[1]) <= 2 &&
           std::abs(p[2] - kFrame[2]) <= 2;
}

// Runs the windowed game under a virtual X display with a small window manager (full screen and resizes
// need one), with the script's text; returns the exit status and fills `err`.
int runWindowed(const std::string& dir, const std::string& script, const std::string& args,
                std::string& err) {
    std::ofstream(dir + "/script.txt") << script;
    const char* exe = std::getenv("FIZZLARK_EXE");
    const std::string cmd = xvfbRun("1366x768x24") +
                            "sh -c 'jwm >/dev/null 2>&1 & sleep 0.5; "
                            "exec env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 \"$0\" \"$@\"' \"" +
                            std::string(exe) + "\" --report-url \"\" --data-dir \"" + dir +
                            "/data\" --script \"" + dir + "/script.txt\" " + args + " 2>\"" + dir +
                            "/stderr.txt\"";
    const int raw = std::system(cmd.c_str());
    err = readFile(dir + "/stderr.txt");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace

TEST(WindowE2E, EveryShapeShowsTheWholeMenuLetterboxedAndClicksLandOnItsButtons) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v jwm >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run or jwm is not installed (scripts/setup.sh installs them)";
    }
    const std::string dir = testsupport::makeTempDir("e2e_window_shapes");
    // Each shape clicks the next button of the menu's first-day flow: the login award's claim, the
    // award's OK, the settings gear, the settings' close.
    const Shape shapes[] = {
        {"tall", 360, 720, "resize 360 720\nuntil frame=360x720 5\n", 345, 160, "until popup=110 5\n"},
        {"square", 640, 640, "resize 640 640\nuntil frame=640x640 5\n", 240, 293, "until nopopup=110 5\n"},
        {"wide", 1000, 500, "resize 1000 500\nuntil frame=1000x500 5\n", 60, 55, "until popup=104 5\n"},
        {"full", 1366, 768, "fullscreen\nuntil frame=1366x768 5\n", 433, 612, "until nopopup=104 5\n"},
    };
    std::string script = "until popup=108 15\n";
    for (const Shape& s : shapes) {
        int px = 0, py = 0;
        designToWindow(s.w, s.h, s.buttonX, s.buttonY, px, py);
        script += std::string(s.before) + "wait 1.5\nscreenshot " + dir + "/" + s.name + ".png\ndump " + dir +
                  "/" + s.name + ".json\nclick " + std::to_string(px) + " " + std::to_string(py) + "\n" +
                  s.opens + "wait 1\n";
    }
    script += "quit\n";
    std::string err;
    ASSERT_EQ(runWindowed(dir, script, "--size 360x600", err), 0) << err;
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        engine::Image shot;
        ASSERT_TRUE(shot.initWithPngFile(dir + "/" + s.name + ".png")) << err;
        ASSERT_EQ(shot.getWidth(), s.w);
        ASSERT_EQ(shot.getHeight(), s.h);
        // The picture's corners in this window: inside is the menu, outside the calm frame.
        int x0, y0, x1, y1;
        designToWindow(s.w, s.h, 0, kDesignH, x0, y0);
        designToWindow(s.w, s.h, kDesignW, 0, x1, y1);
        const int midX = (x0 + x1) / 2, midY = (y0 + y1) / 2;
        EXPECT_FALSE(isFrameColour(shot.pixelAt(x0 + 2, midY)));
        EXPECT_FALSE(isFrameColour(shot.pixelAt(x1 - 3, midY)));
        EXPECT_FALSE(isFrameColour(shot.pixelAt(midX, y0 + 2)));
        EXPECT_FALSE(isFrameColour(shot.pixelAt(midX, y1 - 3)));
        if (x0 >= 3) {
            EXPECT_TRUE(isFrameColour(shot.pixelAt(x0 - 3, midY)));
            EXPECT_TRUE(isFrameColour(shot.pixelAt(x1 + 2, midY)));
            EXPECT_TRUE(isFrameColour(shot.pixelAt(0, 0)));
        }
        if (y0 >= 3) {
            EXPECT_TRUE(isFrameColour(shot.pixelAt(midX, y0 - 3)));
            EXPECT_TRUE(isFrameColour(shot.pixelAt(midX, y1 + 2)));
        }
        std::ifstream in(dir + "/" + s.name + ".json");
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(j.is_discarded());
        EXPECT_EQ(j["window"]["design"][0].get<float>(), kDesignW) << "one design for the whole run";
        EXPECT_EQ(j["window"]["design"][1].get<float>(), kDesignH);
        EXPECT_EQ(j["screen"], "menu");
    }
    EXPECT_EQ(err.find("[E]"), std::string::npos) << err;

    // The next run opens as the player left it: full screen, and leaving it comes back to the last plain
    // window (1000 x 500), which shows the portrait picture.
    const std::string again = "wait 1\ndump " + dir +
                              "/again.json\nfullscreen\nuntil frame=1000x500 5\ndump " + dir +
                              "/windowed.json\nquit\n";
    ASSERT_EQ(runWindowed(dir, again, "", err), 0) << err;
    auto readDump = [](const std::string& path) {
        std::ifstream in(path);
        return nlohmann::json::parse(in, nullptr, false);
    };
    const nlohmann::json full = readDump(dir + "/again.json");
    ASSERT_FALSE(full.is_discarded());
    EXPECT_EQ(full["window"]["frame"], nlohmann::json::array({1366, 768})) << err;
    EXPECT_EQ(full["window"]["fullscreen"], true) << err;
    const nlohmann::json j = readDump(dir + "/windowed.json");
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["window"]["frame"], nlohmann::json::array({1000, 500})) << err;
    const float designW = j["window"]["design"][0].get<float>(),
                designH = j["window"]["design"][1].get<float>();
    EXPECT_LT(designW / designH, 0.75f) << "a portrait layout, not a landscape crop";
    // Quit windowed, the run after opens windowed.
    ASSERT_EQ(runWindowed(dir, "wait 1\ndump " + dir + "/third.json\nquit\n", "", err), 0) << err;
    EXPECT_EQ(readDump(dir + "/third.json")["window"]["frame"], nlohmann::json::array({1000, 500})) << err;
}
