// The real executable, headless: the bot wins level 1-1 and the result is stored; a scripted pause, settings,
// music off, resume and shot; the game screen at every screen-ratio profile.
#include "GameDump.h"
#include "GameRun.h"
#include "support/TestWorld.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string writeScript(const std::string& dir, const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
}

void expectNoMissingAssets(const GameRun& r) {
    EXPECT_EQ(r.err.find("Invalid spriteFrameName"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cannot load"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
}

// Dismisses the start notice and waits for play.
const char* const kStartPlay = "until popup=109 10\n"
                               "wait 2.2\n"
                               "tap 240 400\n"
                               "until status=play 10\n"
                               "wait 1.5\n";

// Level 1-1 opens with a two-step lesson over the field; a tap on its panel (0.62 of the height) closes each.
const char* const kCloseLessonOneOne = "tap 240 496\nwait 0.3\ntap 240 496\nwait 0.5\n";

} // namespace

TEST(GamePlayE2E, BotWinsLevelOneOneAndTheResultIsStored) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_bot");
    GameRun bot = runGame(dir, "--level 1-1 --autoplay --seed 11");
    ASSERT_EQ(bot.status, 0) << bot.out << bot.err;
    EXPECT_NE(bot.out.find("result=win level=1-1 score="), std::string::npos) << bot.out;
    EXPECT_NE(bot.out.find("seed=11"), std::string::npos) << bot.out;
    expectNoMissingAssets(bot);

    // A fresh run on the same data folder sees the stored progress.
    std::string script = writeScript(dir, "dump.txt", "wait 0.2\ndump " + dir + "/after.json\nquit\n");
    GameRun check = runGame(dir, "--level 1-2 --script " + script);
    ASSERT_EQ(check.status, 0) << check.err;
    nlohmann::json dump = readJson(dir + "/after.json");
    const nlohmann::json* first = record(dump, "1-1");
    const nlohmann::json* second = record(dump, "1-2");
    ASSERT_TRUE(first && second) << dump.dump();
    EXPECT_EQ((*first)["status"], 2);
    EXPECT_EQ((*first)["completeCount"], 1);
    EXPECT_GT((*first)["bestScore"].get<int>(), 0);
    EXPECT_EQ((*second)["status"], 1);
    expectNoMissingAssets(check);
}

TEST(GamePlayE2E, PauseSettingsMusicOffResumeAndShoot) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_pause");
    // At 480 x 800 the pause button sits at (445, 773); the pause popup's settings button at (240, 354) and
    // its resume button at (240, 203); the settings' music tick at (407, 447) and its close at (435, 610).
    std::string script = writeScript(
        dir, "pause.txt",
        std::string(kStartPlay) + kCloseLessonOneOne + "dump " + dir + "/0_play.json\n" +
            "tap 445 773\nwait 0.8\ndump " + dir + "/1_paused.json\n" + "tap 240 354\nwait 0.8\ndump " + dir +
            "/2_settings.json\n" + "tap 407 447\nwait 0.5\ndump " + dir + "/3_music.json\n" +
            "tap 435 610\nwait 0.8\ndump " + dir + "/4_closed.json\n" + "tap 240 203\nwait 1.0\ndump " + dir +
            "/5_resumed.json\n" + "drag 240 300 200 500 0.3\nwait 0.05\ndump " + dir + "/6_shot.json\n" +
            "quit\n");
    GameRun r = runGame(dir, "--level 1-1 --seed 3 --script " + script);
    ASSERT_EQ(r.status, 0) << r.err;
    expectNoMissingAssets(r);

    nlohmann::json play = readJson(dir + "/0_play.json");
    ASSERT_EQ(play["game"]["status"]["major"], "play") << play.dump();
    EXPECT_TRUE(play["player"]["settings"]["music"].get<bool>());

    nlohmann::json paused = readJson(dir + "/1_paused.json");
    EXPECT_EQ(paused["game"]["status"]["minor"], 2);
    EXPECT_TRUE(hasPopup(paused, 100));
    EXPECT_EQ(paused["game"]["activePopup"], 100);

    nlohmann::json settings = readJson(dir + "/2_settings.json");
    EXPECT_TRUE(hasPopup(settings, 104));
    EXPECT_FALSE(hasPopup(settings, 100)) << "the pause popup hides behind the settings";

    nlohmann::json music = readJson(dir + "/3_music.json");
    EXPECT_FALSE(music["player"]["settings"]["music"].get<bool>());
    EXPECT_TRUE(music["player"]["settings"]["sfx"].get<bool>());

    nlohmann::json closed = readJson(dir + "/4_closed.json");
    EXPECT_FALSE(hasPopup(closed, 104));
    EXPECT_TRUE(hasPopup(closed, 100)) << "closing the settings shows the pause popup again";

    nlohmann::json resumed = readJson(dir + "/5_resumed.json");
    EXPECT_EQ(resumed["game"]["status"]["minor"], 4);
    EXPECT_EQ(resumed["game"]["activePopup"], -1);
    EXPECT_TRUE(resumed["popups"].empty()) << resumed.dump();

    nlohmann::json shot = readJson(dir + "/6_shot.json");
    EXPECT_EQ(shot["game"]["shotsLeft"].get<int>() + 1, resumed["game"]["shotsLeft"].get<int>());
    EXPECT_FALSE(shot["game"]["cannon"]["enabled"].get<bool>()) << "a shot is on its way";
}

TEST(GamePlayE2E, GameScreenFitsEveryScreenRatio) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_sizes");
    for (const char* size : {"768x1024", "640x960", "480x800", "720x1280"}) {
        SCOPED_TRACE(size);
        const std::string tag = size;
        std::string script =
            writeScript(dir, "size_" + tag + ".txt",
                        "until popup=109 10\nwait 2.2\nscreenshot " + dir + "/notice_" + tag +
                            ".png\ntap 240 400\nuntil status=play 10\nwait 2\nscreenshot " + dir + "/game_" +
                            tag + ".png\ndump " + dir + "/game_" + tag + ".json\nquit\n");
        GameRun r = runGame(dir, std::string("--level 1-2 --seed 5 --size ") + size + " --script " + script);
        ASSERT_EQ(r.status, 0) << r.err;
        expectNoMissingAssets(r);
        nlohmann::json d = readJson(dir + "/game_" + tag + ".json");
        ASSERT_TRUE(d.contains("game")) << d.dump();
        const auto& cells = d["game"]["grid"]["cells"];
        ASSERT_FALSE(cells.empty());
        const float cannonX = d["game"]["cannonPos"][0].get<float>();
        const float w = 2 * cannonX;
        for (const auto& c : cells) {
            float x = c["pos"][0].get<float>();
            EXPECT_GE(x, 20.0f) << c.dump();
            EXPECT_LE(x, w - 20.0f) << c.dump();
        }
        std::ifstream png(dir + "/game_" + tag + ".png");
        EXPECT_TRUE(png.good());
    }
}

// A seeded bot game is the same game every time: the whole simulation is driven by the seed and the steps.
TEST(GamePlayE2E, SeededBotGamesRepeatExactly) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string a = testsupport::makeTempDir("e2e_repeat_a");
    const std::string b = testsupport::makeTempDir("e2e_repeat_b");
    GameRun first = runGame(a, "--level 1-4 --autoplay --seed 21");
    GameRun second = runGame(b, "--level 1-4 --autoplay --seed 21");
    ASSERT_EQ(first.status, second.status) << first.out << second.out;
    EXPECT_NE(first.out.find("result="), std::string::npos) << first.out;
    EXPECT_EQ(first.out, second.out);
}

TEST(GamePlayE2E, LevelFileIsPlayedWithoutTouchingTheRecords) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_level_file");
    const std::string level = dir + "/tiny.txt";
    std::ofstream(level) << "Mode=0\nTarget=0\nScoreScale=100|200|300\nCompleteAwardRepeat=1|0\n"
                            "ShootBubbleCount=10\nTotalGroup=1\nGroupID=1\nGroupRow=2\nGroupCol=11\n"
                            "GroupAlign=false\nGroupRandomMode=0\nGroupBubbles=\n"
                            "1 1 2 2 3 3 1 1 2 2 3\n0 0 0 0 0 0 0 0 0 0 0\n";
    GameRun r = runGame(dir, "--level-file " + level + " --autoplay --seed 2");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("result=win level=" + level), std::string::npos) << r.out;
    std::string script = writeScript(dir, "dump.txt", "wait 0.2\ndump " + dir + "/after.json\nquit\n");
    ASSERT_EQ(runGame(dir, "--level 1-1 --script " + script).status, 0);
    const nlohmann::json after = readJson(dir + "/after.json");
    const nlohmann::json* first = record(after, "1-1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ((*first)["status"], 1) << "a designer's level leaves the progress alone";

    // Two shots cannot clear three mixed rows: the bot loses and says so with exit status 3.
    const std::string hopeless = dir + "/hopeless.txt";
    std::ofstream(hopeless) << "Mode=0\nTarget=0\nScoreScale=100|200|300\nCompleteAwardRepeat=1|0\n"
                               "ShootBubbleCount=2\nTotalGroup=1\nGroupID=1\nGroupRow=3\nGroupCol=11\n"
                               "GroupAlign=false\nGroupRandomMode=0\nGroupBubbles=\n"
                               "1 2 3 4 5 6 1 2 3 4 5\n6 5 4 3 2 1 6 5 4 3 0\n1 2 3 4 5 6 1 2 3 4 5\n";
    GameRun lost = runGame(dir, "--level-file " + hopeless + " --autoplay --seed 3");
    EXPECT_EQ(lost.status, 3) << lost.out << lost.err;
    EXPECT_NE(lost.out.find("result=lose"), std::string::npos) << lost.out;

    GameRun missing = runGame(dir, "--level-file " + dir + "/nope.txt");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("--level-file"), std::string::npos) << missing.err;
    // Settings with no bubble group: nothing to shoot at, so it is refused rather than played for ever.
    const std::string empty = dir + "/nogroup.txt";
    std::ofstream(empty) << "Mode=0\nTarget=0\nScoreScale=100|200|300\nShootBubbleCount=5\n";
    GameRun noGroup = runGame(dir, "--level-file " + empty + " --autoplay --seed 3");
    EXPECT_EQ(noGroup.status, 2) << noGroup.out << noGroup.err;
    EXPECT_NE(noGroup.err.find(empty + " defines no bubble group"), std::string::npos) << noGroup.err;
    GameRun bad = runGame(dir, "--level 9-1");
    EXPECT_EQ(bad.status, 2);
}

// The golden game: one seeded bot game whose result pins the whole simulation down. When a change alters
// play on purpose (a rule, a level file, the physics), run the command below and put its line here.
//   fizzlark --headless --level 1-2 --autoplay --seed 2027 --data-dir /tmp/golden --report-url ""
TEST(GamePlayE2E, GoldenSeededGame) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_golden");
    GameRun r = runGame(dir, "--level 1-2 --autoplay --seed 2027");
    EXPECT_EQ(r.out, "result=win level=1-2 score=66525 stars=1 shots=9 seed=2027 specials=0/0\n")
        << "the simulation changed; if that was meant, update this line";
}

// The daily challenge played by the bot: each cleared round's box is answered, the next round starts with
// its 20 reward shots, and the run ends with the challenge's own result.
TEST(GamePlayE2E, TheBotPlaysTheDailyChallengeThroughSeveralRounds) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_challenge");
    GameRun r = runGame(dir, "--level challenge --autoplay --seed 6");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    int shots = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "result=win level=challenge score=%*d stars=%*d shots=%d", &shots),
              1)
        << r.out;
    EXPECT_GT(shots, 30) << "the first round's 30 shots and at least one round's reward";
    EXPECT_EQ(r.err.find("Invalid spriteFrameName"), std::string::npos) << r.err;
}

// Keys and a game controller plugged in mid-game, through the same SDL events a player's hands make: held
// keys turn the barrel (Shift finely), Space shoots, the stick aims, A shoots, Start pauses and the
// controller can be pulled out again.
TEST(GamePlayE2E, KeyboardAndGameControllerAimAndShoot) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_controls");
    auto dumpAt = [&](const char* name) { return "dump " + dir + "/" + name + ".json\n"; };
    const std::string script =
        std::string(kStartPlay) + "until shot=ready 10\n" + dumpAt("ready") +
        "key Left down\nwait 0.25\nkey Left up\nwait 0.05\n" + dumpAt("left") +
        "key Left_Shift down\nkey D down\nwait 0.5\nkey D up\nkey Left_Shift up\nwait 0.05\n" +
        dumpAt("fine") + "key Space\nwait 0.05\n" + dumpAt("shot") +
        "pad connect\nwait 0.1\nuntil shot=ready 10\n" + dumpAt("pad") +
        "pad axis leftx 1\nwait 0.25\npad axis leftx 0\nwait 0.05\n" + dumpAt("stick") +
        "pad a\nwait 0.05\n" + dumpAt("padshot") + "pad start\nwait 0.1\n" + dumpAt("paused") +
        "pad disconnect\nwait 0.1\n" + dumpAt("unplugged") + "quit\n";
    GameRun r = runGame(dir, "--level 4-10 --seed 3 --script " + writeScript(dir, "controls.txt", script));
    ASSERT_EQ(r.status, 0) << r.err;
    auto angle = [](const nlohmann::json& d) { return d["game"]["cannon"]["target"].get<float>(); };
    const nlohmann::json ready = readJson(dir + "/ready.json"), left = readJson(dir + "/left.json");
    const nlohmann::json fine = readJson(dir + "/fine.json"), shot = readJson(dir + "/shot.json");
    ASSERT_TRUE(ready.contains("game")) << r.err;
    EXPECT_NEAR(angle(left) - angle(ready), 22.5f, 3.0f) << "Left held a quarter second at full speed";
    EXPECT_NEAR(angle(left) - angle(fine), 9.0f, 1.0f) << "Shift+D held half a second at the fine rate";
    EXPECT_EQ(shot["game"]["shotsLeft"].get<int>() + 1, ready["game"]["shotsLeft"].get<int>())
        << "Space shot";

    const nlohmann::json pad = readJson(dir + "/pad.json"), stick = readJson(dir + "/stick.json");
    const nlohmann::json padshot = readJson(dir + "/padshot.json"), paused = readJson(dir + "/paused.json");
    EXPECT_EQ(pad["window"]["pads"], 1) << "the controller was taken up when it was plugged in";
    EXPECT_LT(angle(stick), angle(pad) - 10) << "the stick pushed right turns the barrel right";
    EXPECT_EQ(padshot["game"]["shotsLeft"].get<int>() + 1, pad["game"]["shotsLeft"].get<int>()) << "A shot";
    EXPECT_EQ(paused["game"]["status"]["minor"], 2) << "Start paused";
    EXPECT_TRUE(hasPopup(paused, 100));
    EXPECT_EQ(readJson(dir + "/unplugged.json")["window"]["pads"], 0);
    expectNoMissingAssets(r);
}
