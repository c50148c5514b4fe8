// The real executable, headless: level 1-1's lesson pauses play, a drag over it fires the first shot,
// and a tap on its panel closes it so that play goes on.
#include "GameDump.h"
#include "GameRun.h"
#include "support/TestWorld.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

TEST(GuideLessonE2E, LevelOneOneLessonIsDraggedThroughAndClosed) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_guide_lesson");
    // The lesson's panel sits at 0.62 of the 800-unit height; the drag starts below it.
    const std::string script = dir + "/lesson.txt";
    std::ofstream(script) << "until popup=109 10\nwait 2.2\ntap 240 400\nuntil status=play 10\nwait 1.5\n"
                             "dump " +
                                 dir +
                                 "/0_lesson.json\n"
                                 "drag 150 300 330 420 0.3\nwait 0.3\ndump " +
                                 dir +
                                 "/1_shot.json\n"
                                 "tap 240 496\nwait 2.5\ndump " +
                                 dir + "/2_closed.json\nquit\n";
    ASSERT_EQ(runGame(dir, "--level 1-1 --seed 4 --script " + script).status, 0);

    const nlohmann::json lesson = readJson(dir + "/0_lesson.json");
    ASSERT_TRUE(lesson.contains("game")) << lesson.dump();
    EXPECT_TRUE(hasPopup(lesson, 105)) << lesson.dump();

    const nlohmann::json shot = readJson(dir + "/1_shot.json");
    EXPECT_EQ(shot["game"]["shotsLeft"].get<int>() + 1, lesson["game"]["shotsLeft"].get<int>());
    EXPECT_TRUE(hasPopup(shot, 105)) << "the lesson's second step is still to read";

    const nlohmann::json closed = readJson(dir + "/2_closed.json");
    EXPECT_TRUE(closed["popups"].empty()) << closed.dump();
    EXPECT_EQ(closed["game"]["status"]["major"], "play");
    EXPECT_TRUE(closed["game"]["cannon"]["enabled"].get<bool>()) << "the shot landed once play resumed";

    std::ifstream err(dir + "/stderr.txt");
    const std::string log((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_EQ(log.find("Invalid spriteFrameName"), std::string::npos) << log;
    EXPECT_EQ(log.find("AddressSanitizer"), std::string::npos) << log;
}
