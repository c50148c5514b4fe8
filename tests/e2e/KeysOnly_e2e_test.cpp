// The real executable, headless, played with keys and a virtual controller only (no tap, click or drag in
// the scripts): from a fresh start through the day's gift, the opening story, the level choice, the
// lesson, a won level 1-1 and its result back to the level selection, and that run's replay; and the quit
// question opened and closed from the keyboard and the pad, over the menu and over a level.
#include "GameDump.h"
#include "GameRun.h"
#include "support/TestWorld.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// One shot aimed with held keys: swung left past where the perfect bot would aim, back right past it,
// then finely left onto it, and shot with Space. After the level is decided every wait holds at once and
// Space finds nothing to press, for the result comes long after (the bonus shots fly first).
const char* const kKeyShot =
    "until shot=ready|status=settle|status=over|popup=105 30\n"
    "key Left down\nuntil aim>=bot 5\nkey Left up\n"
    "key Right down\nuntil aim<=bot 5\nkey Right up\n"
    "key Left_Shift down\nkey Left down\nuntil aim>=bot 5\nkey Left up\nkey Left_Shift up\n"
    "key Space\n";

} // namespace

TEST(KeysOnlyE2E, FromAFreshStartToAWonFirstLevelAndBackToTheLevelSelection) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_keys_only");
    auto dump = [&](const char* name) { return "dump " + dir + "/" + name + ".json\n"; };
    auto shot = [&](const char* name) { return "screenshot " + dir + "/" + name + ".png\n"; };
    std::string script =
        // The day's gift: take it, then the card it opens.
        "until popup=108 20\nwait 0.6\n" + shot("focus_gift") + "key Return\nuntil popup=110 5\nwait 0.6\n" +
        "key Return\nuntil nopopup=108 5\nwait 0.3\n" + shot("focus_menu") + dump("menu") +
        // The quest: the opening story comes over the level selection; its close button has the focus.
        "key Return\nuntil screen=story 15\nwait 1.0\nkey Return\nuntil screen=select 10\nwait 1.0\n" +
        shot("focus_stages") + dump("stages") +
        // The first stage, then its first level through the start button below it, on the pad.
        "pad connect\nwait 0.1\npad a\nwait 1.0\n" + shot("focus_levels") +
        "pad dpdown\nwait 0.2\npad a\nuntil screen=game 10\npad disconnect\n" +
        // The start notice, then the two steps of the lesson.
        "until popup=109 10\nwait 2.2\nkey Return\nuntil popup=105 10\nwait 1.2\n" + shot("focus_lesson") +
        "key Return\nwait 1.2\nkey Return\nuntil nopopup=105 5\n" + dump("play");
    for (int i = 0; i < 37; ++i) {
        script += kKeyShot;
    }
    script +=
        // The all-clear brings the drum and its one-step lesson.
        "until popup=105 60\nwait 1.2\nkey Return\nuntil nopopup=105 5\n"
        // The result: a press skips the counting, the award card is taken, Up goes from the next level to
        // the level list.
        "until popup=101 60\nwait 1.2\nkey Return\nuntil popup=110 10\nwait 0.6\nkey Return\n"
        "until nopopup=110 5\nwait 0.5\nkey Up\nwait 0.3\n" +
        shot("focus_result") + dump("result") + "key Return\nuntil screen=select 10\nwait 1.0\n" +
        dump("back") + "quit\n";
    std::ofstream(dir + "/keys.txt") << script;
    GameRun r = runGame(dir, "--seed 5 --script " + dir + "/keys.txt --record " + dir + "/keys.replay");
    ASSERT_EQ(r.status, 0) << r.err;
    expectCleanRun(r);

    const nlohmann::json menu = readJson(dir + "/menu.json");
    EXPECT_EQ(menu["screen"], "menu");
    EXPECT_TRUE(menu["popups"].empty()) << "the gift and its card are gone";
    const nlohmann::json stages = readJson(dir + "/stages.json");
    EXPECT_EQ(stages["screen"], "select");
    EXPECT_TRUE(stages["player"]["storiesSeen"][0].get<bool>()) << "the opening story was told and closed";
    const nlohmann::json play = readJson(dir + "/play.json");
    ASSERT_TRUE(play.contains("game")) << r.err;
    EXPECT_EQ(play["game"]["status"]["major"], "play");
    EXPECT_EQ(play["game"]["shotsLeft"], 37);

    EXPECT_TRUE(menu["window"]["keyFocus"]["shown"].get<bool>());
    const nlohmann::json result = readJson(dir + "/result.json");
    EXPECT_TRUE(hasPopup(result, 101)) << result.dump();
    // Up from the next level stands on the level list button, a quarter of a screen width below the
    // middle of the 480 x 800 screen.
    const nlohmann::json& point = result["window"]["keyFocus"]["point"];
    ASSERT_TRUE(point.is_array()) << result.dump();
    EXPECT_NEAR(point[0].get<float>(), 240, 1);
    EXPECT_NEAR(point[1].get<float>(), 400 - 0.3125f * 480, 1);
    EXPECT_LT(result["game"]["shotsLeft"].get<int>(), 38);
    const nlohmann::json back = readJson(dir + "/back.json");
    EXPECT_EQ(back["screen"], "select");
    const nlohmann::json* won = record(back, "1-1");
    ASSERT_NE(won, nullptr);
    EXPECT_EQ((*won)["status"], 2) << "1-1 is won";
    EXPECT_GE((*won)["bestRank"].get<int>(), 1);
    const nlohmann::json* next = record(back, "1-2");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ((*next)["status"], 1) << "and 1-2 is open";

    // Its replay takes every key the same way, Up at the result included, and ends where the run did.
    const std::string other = testsupport::makeTempDir("e2e_keys_only_replay");
    GameRun again = runGame(other, "--replay " + dir + "/keys.replay");
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_NE(again.err.find("the same result as recorded"), std::string::npos) << again.err;
}

TEST(KeysOnlyE2E, TheQuitQuestionIsOpenedAndClosedByKeysAndPad) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_keys_quit");
    auto dump = [&](const char* name) { return "dump " + dir + "/" + name + ".json\n"; };
    // Over the menu (once the day's gift is taken, with the keys too): Escape opens the question and
    // Escape closes it; B the same on the pad; Enter on it says no. Over a level: Escape opens it (and
    // pauses), Escape closes it, Enter resumes.
    const std::string menu =
        std::string("until popup=108 20\nwait 0.6\nkey Return\nuntil popup=110 5\n") +
        "wait 0.6\nkey Return\nuntil nopopup=108 5\nwait 0.5\n" + "key Escape\nwait 0.6\n" + dump("m_open") +
        "key Escape\nwait 0.6\n" + dump("m_closed") + "pad connect\nwait 0.1\npad b\nwait 0.6\n" +
        dump("p_open") + "pad b\nwait 0.6\n" + dump("p_closed") +
        "key Escape\nwait 0.6\nkey Return\nwait 0.6\n" + dump("enter_says_no") + "pad disconnect\nquit\n";
    std::ofstream(dir + "/menu.txt") << menu;
    GameRun m = runGame(dir, "--script " + dir + "/menu.txt");
    ASSERT_EQ(m.status, 0) << m.err;
    expectCleanRun(m);
    const nlohmann::json mOpen = readJson(dir + "/m_open.json");
    const nlohmann::json mClosed = readJson(dir + "/m_closed.json");
    const nlohmann::json pOpen = readJson(dir + "/p_open.json");
    const nlohmann::json pClosed = readJson(dir + "/p_closed.json");
    const nlohmann::json no = readJson(dir + "/enter_says_no.json");
    EXPECT_TRUE(hasPopup(mOpen, 10000)) << mOpen.dump();
    EXPECT_FALSE(hasPopup(mClosed, 10000));
    EXPECT_EQ(mClosed["screen"], "menu");
    EXPECT_TRUE(hasPopup(pOpen, 10000));
    EXPECT_FALSE(hasPopup(pClosed, 10000));
    EXPECT_EQ(no["screen"], "menu");
    EXPECT_FALSE(hasPopup(no, 10000));

    const std::string level =
        std::string("until popup=109 10\nwait 2.2\nkey Return\nuntil status=play 10\nwait 0.5\n") +
        "key Escape\nwait 0.6\n" + dump("l_open") + "key Escape\nwait 0.6\n" + dump("l_closed") +
        "key Return\nwait 0.6\n" + dump("l_resumed") + "quit\n";
    std::ofstream(dir + "/level.txt") << level;
    GameRun l = runGame(dir, "--level 2-2 --seed 2 --script " + dir + "/level.txt");
    ASSERT_EQ(l.status, 0) << l.err;
    expectCleanRun(l);
    const nlohmann::json lOpen = readJson(dir + "/l_open.json");
    EXPECT_TRUE(hasPopup(lOpen, 10000)) << lOpen.dump();
    EXPECT_EQ(lOpen["game"]["status"]["minor"], 2) << "paused under the question";
    const nlohmann::json lClosed = readJson(dir + "/l_closed.json");
    EXPECT_FALSE(hasPopup(lClosed, 10000));
    EXPECT_TRUE(hasPopup(lClosed, 100)) << "the pause it brought stays";
    const nlohmann::json resumed = readJson(dir + "/l_resumed.json");
    EXPECT_TRUE(resumed["popups"].empty()) << resumed.dump();
    EXPECT_EQ(resumed["game"]["status"]["major"], "play");
    EXPECT_NE(resumed["game"]["status"]["minor"], 2) << "no longer paused";
}
