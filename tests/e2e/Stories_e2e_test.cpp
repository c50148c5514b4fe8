// The stories in the real game: a new player's first quest opens with the opening story, told once across
// runs; --story shows any story to its end and closes to the level selection, leaving the store alone.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// From the first start to the level selection: take the day's login gift, close its award, press the quest
// button.
const char* const kMenuToQuest = "until popup=108 10\nwait 1\ntap 345 159\nwait 2\ntap 240 293\nwait 2\n"
                                 "tap 240 335\nuntil screen=select 10\n";

nlohmann::json readDump(const std::string& path) {
    return nlohmann::json::parse(readFile(path), nullptr, false);
}

std::string script(const fs::path& dir, const std::string& name, const std::string& body) {
    const fs::path p = dir / (name + ".txt");
    std::ofstream(p) << body << "quit\n";
    return p.string();
}

} // namespace

TEST(Stories, TheFirstQuestOpensWithTheOpeningStoryToldOnceAcrossRuns) {
    const fs::path dir = testsupport::makeTempDir("stories-first");
    const std::string told = (dir / "told.json").string();
    const std::string back = (dir / "back.json").string();
    GameRun first = runGame(dir.string(), "--script " + script(dir, "first",
                                                               std::string(kMenuToQuest) +
                                                                   "until screen=story 10\ndump " + told +
                                                                   "\nwait 8\ntap 452 770\n"
                                                                   "until screen=select 10\nwait 3\ndump " +
                                                                   back + "\n"));
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(readDump(told)["screen"], "story");
    EXPECT_EQ(readDump(told)["player"]["storiesSeen"], nlohmann::json({true, false, false, false}));
    EXPECT_EQ(readDump(back)["screen"], "select");

    // The next run (same day, the gift already taken) goes from the menu straight to the level selection.
    const std::string again = (dir / "again.json").string();
    GameRun second =
        runGame(dir.string(), "--script " + script(dir, "second",
                                                   "wait 6\ntap 240 335\nuntil screen=select 10\n"
                                                   "wait 3\ndump " +
                                                       again + "\n"));
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(readDump(again)["screen"], "select");
}

TEST(Stories, EachStoryShownDirectlyPlaysToItsEndAndClosesToTheLevelSelection) {
    const fs::path dir = testsupport::makeTempDir("stories-direct");
    for (int story = 1; story <= 4; ++story) {
        SCOPED_TRACE(story);
        const std::string n = std::to_string(story);
        const std::string end = (dir / ("story" + n + "_end.png")).string();
        const std::string after = (dir / ("after" + n + ".json")).string();
        GameRun r =
            runGame(dir.string(),
                    "--story " + n + " --script " +
                        script(dir, "story" + n,
                               "wait 9\nscreenshot " + end +
                                   "\ntap 452 770\nuntil screen=select 10\nwait 3\ndump " + after + "\n"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::is_regular_file(end));
        const nlohmann::json dump = readDump(after);
        EXPECT_EQ(dump["screen"], "select");
        EXPECT_EQ(dump["player"]["storiesSeen"], nlohmann::json({false, false, false, false}));
        EXPECT_EQ(r.err.find("Invalid spriteFrameName"), std::string::npos) << r.err;
    }
}
