// The window's shape and place: the portrait picture landscape frames show, the remembered window read
// back whole or not at all, and places that fell off the monitors.
#include "host/desktop/DesktopWindow.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

TEST(DesktopWindow, LandscapeFramesShowAPortraitPictureAtFullHeight) {
    struct Case {
        int frameW, frameH, wantW, wantH, shapeW, shapeH;
    };
    const Case cases[] = {
        {480, 800, 0, 0, 480, 800},         // phone shapes as they are
        {768, 1024, 0, 0, 768, 1024},       // 3:4 is the widest layout there is
        {1366, 768, 0, 0, 461, 768},        // full screen: the default window's 480:800
        {800, 800, 0, 0, 480, 800},         // a square window
        {1920, 1080, 720, 1280, 608, 1080}, // --size asked for a 9:16 picture
        {1920, 1080, 1280, 720, 648, 1080}, // a landscape --size cannot be that picture
        {0, 0, 0, 0, 1, 1},                 // a frame of nothing stays something
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        gameShapeForFrame(c.frameW, c.frameH, c.wantW, c.wantH, w, h);
        EXPECT_EQ(w, c.shapeW) << c.frameW << "x" << c.frameH;
        EXPECT_EQ(h, c.shapeH) << c.frameW << "x" << c.frameH;
    }
}

TEST(DesktopWindow, TheRememberedWindowIsReadBackOrNotAtAll) {
    const std::string dir = testsupport::makeTempDir("window_geometry");
    EXPECT_FALSE(loadWindowGeometry(dir)) << "no file yet";
    const WindowGeometry g{-40, 25, 640, 700, true};
    ASSERT_TRUE(saveWindowGeometry(dir, g));
    EXPECT_EQ(loadWindowGeometry(dir), g);
    const WindowGeometry full{-40, 25, 640, 700, true, true};
    ASSERT_TRUE(saveWindowGeometry(dir, full));
    EXPECT_EQ(loadWindowGeometry(dir), full);

    const char* const refused[] = {
        "",
        "not json",
        "{\"width\": 640}",
        "{\"width\": 640, \"height\": 20}",
        "{\"width\": 640.5, \"height\": 700}",
        "{\"width\": \"640\", \"height\": 700}",
        "{\"width\": 99999999999, \"height\": 700}",
        "[640, 700]",
    };
    for (const char* text : refused) {
        std::ofstream(dir + "/window.json", std::ios::trunc) << text;
        EXPECT_FALSE(loadWindowGeometry(dir)) << text;
    }
    // A size without a usable place keeps the size and lets the window be centred.
    std::ofstream(dir + "/window.json", std::ios::trunc) << "{\"width\": 500, \"height\": 600, \"x\": 1e9}";
    auto sizeOnly = loadWindowGeometry(dir);
    ASSERT_TRUE(sizeOnly);
    EXPECT_EQ(sizeOnly->width, 500);
    EXPECT_FALSE(sizeOnly->hasPosition);
    // Half a place (x without y) is no place, and reads back the same once saved again.
    std::ofstream(dir + "/window.json", std::ios::trunc) << "{\"width\": 480, \"height\": 906, \"x\": 200}";
    auto half = loadWindowGeometry(dir);
    ASSERT_TRUE(half);
    EXPECT_FALSE(half->hasPosition);
    ASSERT_TRUE(saveWindowGeometry(dir, *half));
    EXPECT_EQ(loadWindowGeometry(dir), half);
}

TEST(DesktopWindow, APlaceOffEveryMonitorIsNotUsed) {
    const std::vector<SDL_Rect> displays = {{0, 0, 1366, 768}, {1366, 0, 1920, 1080}};
    struct Case {
        WindowGeometry g;
        bool usable;
    };
    const Case cases[] = {
        {{100, 100, 480, 800, true}, true},   {{2000, 500, 480, 800, true}, true}, // on the second monitor
        {{-440, 10, 480, 800, true}, false},  // only 40 points of it left on screen
        {{4000, 100, 480, 800, true}, false}, // a monitor that is gone
        {{100, 760, 480, 800, true}, false},  // its top edge below the bottom of the screen
        {{100, 100, 480, 800, false}, false}, // no place remembered
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isPlaceOnScreen(c.g, displays), c.usable) << c.g.x << "," << c.g.y;
    }
}

TEST(DesktopWindow, AWindowFileThatIsNoFileIsSetAsideAtOnce) {
    const std::string dir = testsupport::makeTempDir("window_not_a_file");
    const std::string path = dir + "/window.json";
    // Each in the file's place: the window opens at its default size, and nothing waits or grows.
    const std::function<void()> makes[] = {
        [&] { std::filesystem::create_directory(path); },
        [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
        [&] { std::filesystem::create_symlink("/dev/zero", path); },
        [&] { std::ofstream(path) << std::string(100000, '[') << std::string(100000, ']'); },
        [&] {
            std::ofstream(path) << "{\"width\": 500, \"height\": 600, \"x\": " << std::string(1 << 20, '1')
                                << "}";
        },
    };
    for (const auto& make : makes) {
        std::filesystem::remove_all(path);
        make();
        EXPECT_FALSE(loadWindowGeometry(dir));
    }
}
