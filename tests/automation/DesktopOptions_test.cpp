// The command line's window size: an explicit --size is kept as given; the default shrinks to fit a short
// screen without changing its shape.
#include "host/automation/DesktopOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::optional<DesktopOptions> parse(std::vector<std::string> args, std::string& error) {
    args.insert(args.begin(), "fizzlark");
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    return parseDesktopOptions(static_cast<int>(argv.size()), argv.data(), error);
}

} // namespace

TEST(DesktopOptions, OnlyAnExplicitSizeIsMarkedAsGiven) {
    std::string error;
    auto plain = parse({}, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FALSE(plain->sizeGiven);
    EXPECT_EQ(plain->width, 480);
    EXPECT_EQ(plain->height, 800);
    auto sized = parse({"--size", "720x1280"}, error);
    ASSERT_TRUE(sized) << error;
    EXPECT_TRUE(sized->sizeGiven);
    EXPECT_EQ(sized->width, 720);
    EXPECT_EQ(sized->height, 1280);
    EXPECT_FALSE(parse({"--size", "720"}, error));
    EXPECT_NE(error.find("--size"), std::string::npos);
    // Either x, and only sides the window can really open at, with the range in the refusal.
    auto upper = parse({"--size", "480X800"}, error);
    ASSERT_TRUE(upper) << error;
    EXPECT_EQ(upper->width, 480);
    EXPECT_EQ(upper->height, 800);
    for (const char* bad : {"100x100", "160x159", "8193x800", "x800", "480x"}) {
        EXPECT_FALSE(parse({"--size", bad}, error)) << bad;
        EXPECT_NE(error.find("160..8192"), std::string::npos) << bad << ": " << error;
    }
    EXPECT_TRUE(parse({"--size", "160x8192"}, error)) << error;
}

TEST(DesktopOptions, TheWindowFitsTheDisplayKeepingItsShape) {
    struct Case {
        int usableW, usableH;
        int wantW, wantH;
    } cases[] = {
        {1920, 1040, 480, 800}, // fits: unchanged
        {1366, 728, 408, 680},  // a short laptop screen: 800 - 48 title bar room is too tall
        {1366, 768, 432, 720},  {300, 1040, 276, 460}, // narrow
        {0, 0, 480, 800},                              // unknown display: unchanged
        {100, 80, 480, 800}, // nonsense bounds: unchanged rather than a postage stamp
    };
    for (const Case& c : cases) {
        int w = 480, h = 800;
        fitWindowToDisplay(w, h, c.usableW, c.usableH);
        EXPECT_EQ(w, c.wantW) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(h, c.wantH) << c.usableW << "x" << c.usableH;
        // The shape, and so the screen profile the game picks, stays that of 480 x 800.
        EXPECT_NEAR(static_cast<double>(w) / h, 0.6, 0.005) << c.usableW << "x" << c.usableH;
    }
}

TEST(DesktopOptions, ANewWindowOpensInTheMiddleOfTheScreenLessItsPanels) {
    struct Case {
        int w, h;
        int ux, uy, uw, uh; // the display's usable area
        int wantX, wantY;
    } cases[] = {
        {480, 800, 0, 0, 1920, 1040, 720, 96},     // a panel at the bottom: centred above it
        {316, 527, 0, 0, 1024, 576, 354, 0},       // shrunk to the height: at the top, its frame clear of it
        {408, 680, 0, 32, 1366, 696, 479, 32},     // a panel at the top: below it
        {480, 800, 1920, 0, 1280, 1024, 2320, 88}, // a display right of another
        {800, 900, 0, 0, 640, 480, 0, 0},          // larger than the area: from its top left
    };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        placeWindowInDisplay(c.w, c.h, c.ux, c.uy, c.uw, c.uh, x, y);
        EXPECT_EQ(x, c.wantX) << c.w << "x" << c.h << " in " << c.uw << "x" << c.uh;
        EXPECT_EQ(y, c.wantY) << c.w << "x" << c.h << " in " << c.uw << "x" << c.uh;
    }
}

TEST(DesktopOptions, StoryTakesOneOfTheFourStories) {
    std::string error;
    auto ending = parse({"--story", "4"}, error);
    ASSERT_TRUE(ending) << error;
    EXPECT_EQ(ending->story, 4);
    for (const char* bad : {"0", "5", "1x", "", "-1"}) {
        EXPECT_FALSE(parse({"--story", bad}, error)) << bad;
        EXPECT_NE(error.find("--story"), std::string::npos) << bad;
    }
}

TEST(DesktopOptions, TheLevelCheckTakesEveryFileUpToTheNextOptionAndBadToolOptionsAreRefused) {
    std::string error;
    auto o = parse({"--check-level", "a.txt", "my level.txt", "--seeds", "4", "--bot", "casual"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->checkLevels, (std::vector<std::string>{"a.txt", "my level.txt"}));
    EXPECT_EQ(o->checkSeeds, 4);
    EXPECT_EQ(o->bot, "casual");
    EXPECT_EQ(parse({"--check-level", "a.txt"}, error)->checkSeeds, 25);
    const std::vector<std::vector<std::string>> bad = {{"--check-level"},
                                                       {"--check-level", "--seeds", "3"},
                                                       {"--seeds", "-1"},
                                                       {"--seeds", "3x"},
                                                       {"--bot", "good"}};
    for (const auto& args : bad) {
        error.clear();
        EXPECT_FALSE(parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(DesktopOptions, SeedsAreACountOrARangeAndABatchOfBotGamesTakesNothingThatNeedsOneGame) {
    std::string error;
    struct Case {
        const char* value;
        long first;
        int count;
    };
    for (const Case& c : {Case{"25", 1, 25}, Case{"0", 1, 0}, Case{"3-9", 3, 7}, Case{"7-7", 7, 1},
                          Case{"0-2", 0, 3}, Case{"1-10000", 1, 10000}}) {
        auto o = parse({"--level", "1-1", "--autoplay", "--seeds", c.value}, error);
        ASSERT_TRUE(o) << c.value << ": " << error;
        EXPECT_EQ(o->firstSeed, c.first) << c.value;
        EXPECT_EQ(o->checkSeeds, c.count) << c.value;
        EXPECT_TRUE(o->headless) << c.value; // a batch plays headless
    }
    for (const char* bad : {"9-3", "1-10001", "10001", "-", "1-", "-3", "a-b", "1-2-3"}) {
        EXPECT_FALSE(parse({"--level", "1-1", "--autoplay", "--seeds", bad}, error)) << bad;
        EXPECT_NE(error.find("--seeds"), std::string::npos) << bad;
    }
    const std::vector<std::vector<std::string>> refused = {
        {"--level", "1-1", "--seeds", "3"}, // no bot to play them
        {"--level", "1-1", "--autoplay", "--seeds", "3", "--seed", "4"},
        {"--level", "1-1", "--autoplay", "--seeds", "3", "--record", "x.replay"},
        {"--level", "1-1", "--autoplay", "--seeds", "3", "--script", "s.txt"},
        {"--level", "1-1", "--autoplay", "--seeds", "3", "--demo", "shots"}};
    for (const auto& args : refused) {
        error.clear();
        EXPECT_FALSE(parse(args, error)) << args[args.size() - 2];
        EXPECT_FALSE(error.empty());
    }
}
