// Escape as a desktop player expects it, through the game's own key events: it closes what is on top
// (settings, shop), steps back out of the story and the level selection one screen at a time, and asks
// to quit only on the main menu; in a level it keeps the pause and its question.
#include "GameDump.h"
#include "GameRun.h"
#include "support/TestWorld.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

TEST(EscapeKeyE2E, ClosesWhatIsOnTopAndStepsBackOneScreenAtATime) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_escape");
    auto dump = [&](const char* name) { return "dump " + dir + "/" + name + ".json\n"; };
    // The day's gift taken by keys; the settings gear tapped; then Escape after Escape.
    const std::string menu =
        std::string("until popup=108 20\nwait 0.6\nkey Return\nuntil popup=110 5\nwait 0.6\nkey Return\n") +
        "until nopopup=108 5\nwait 0.5\ntap 60 55\nuntil popup=104 5\nwait 0.8\nkey Escape\nwait 0.8\n" +
        dump("settings_closed") +
        // The quest: the opening story, closed by Escape, leaves the stages on screen.
        "key Return\nuntil screen=story 15\nwait 1.0\nkey Escape\nuntil screen=select 10\nwait 1.0\n" +
        dump("story_closed") + "key Return\nwait 1.0\n" + dump("levels") + "key Escape\nwait 1.0\n" +
        dump("stages") + "key Escape\nuntil screen=menu 10\nwait 1.0\n" + dump("menu") +
        "key Escape\nwait 0.8\n" + dump("question") + "quit\n";
    std::ofstream(dir + "/menu.txt") << menu;
    GameRun m = runGame(dir, "--script " + dir + "/menu.txt");
    ASSERT_EQ(m.status, 0) << m.err;
    expectCleanRun(m);
    const nlohmann::json settingsClosed = readJson(dir + "/settings_closed.json");
    EXPECT_EQ(settingsClosed["screen"], "menu");
    EXPECT_TRUE(settingsClosed["popups"].empty())
        << "the settings closed, and no quit question" << settingsClosed.dump();
    const nlohmann::json storyClosed = readJson(dir + "/story_closed.json");
    EXPECT_EQ(storyClosed["screen"], "select");
    EXPECT_EQ(storyClosed["selectMode"], "stages");
    EXPECT_TRUE(storyClosed["popups"].empty());
    EXPECT_EQ(readJson(dir + "/levels.json")["selectMode"], "levels");
    const nlohmann::json stages = readJson(dir + "/stages.json");
    EXPECT_EQ(stages["screen"], "select");
    EXPECT_EQ(stages["selectMode"], "stages") << "from a stage's levels back to the stages";
    EXPECT_TRUE(stages["popups"].empty());
    const nlohmann::json back = readJson(dir + "/menu.json");
    EXPECT_EQ(back["screen"], "menu");
    EXPECT_TRUE(back["popups"].empty());
    EXPECT_TRUE(hasPopup(readJson(dir + "/question.json"), 10000)) << "only the main menu asks to quit";

    // In a level: the shop and the settings over the pause close, the pause stays.
    const std::string level =
        std::string("until popup=109 10\nwait 2.2\nkey Return\nuntil status=play 10\nwait 0.5\nkey P\n") +
        "until popup=100 5\nwait 1\ntap 240 490\nuntil popup=112 5\nwait 1.5\nkey Escape\nwait 1.5\n" +
        dump("shop_closed") + "tap 240 355\nuntil popup=104 5\nwait 1\nkey Escape\nwait 1\n" +
        dump("level_settings_closed") + "quit\n";
    std::ofstream(dir + "/level.txt") << level;
    GameRun l = runGame(dir, "--level 2-2 --seed 2 --script " + dir + "/level.txt");
    ASSERT_EQ(l.status, 0) << l.err;
    expectCleanRun(l);
    for (const char* name : {"shop_closed", "level_settings_closed"}) {
        const nlohmann::json j = readJson(dir + "/" + name + ".json");
        EXPECT_FALSE(hasPopup(j, 112)) << name;
        EXPECT_FALSE(hasPopup(j, 104)) << name;
        EXPECT_FALSE(hasPopup(j, 10000)) << name;
        EXPECT_TRUE(hasPopup(j, 100)) << name << ": the pause stays";
        EXPECT_EQ(j["game"]["status"]["minor"], 2) << name;
    }
}
