// The real executable's level checker: every shipped level reads without a warning, a faulty file fails the
// check, and the bot's figures come from games played by copies of the game.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(LevelCheckE2E, EveryShippedLevelReadsWithoutAWarning) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(std::string(FIZZLARK_SOURCE_DIR) + "/assets/level")) {
        const std::string name = entry.path().filename().string();
        // The stage previews are pictures of groups, not levels.
        if (name.find("Mode") != std::string::npos) {
            files.push_back("\"" + entry.path().string() + "\"");
        }
    }
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 42u); // forty quest levels and the two challenges
    std::string args = "--check-level";
    for (const std::string& f : files) {
        args += " " + f;
    }
    GameRun r = runGame(testsupport::makeTempDir("e2e_check_shipped"), args + " --seeds 0");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(LevelCheckE2E, AFaultyLevelFailsAndTheBotReportsItsGames) {
    const std::string dir = testsupport::makeTempDir("e2e_check_faulty");
    const std::string faulty = std::string(FIZZLARK_TEST_FIXTURES) + "/levels/faulty_level.txt";
    GameRun r = runGame(dir, "--check-level \"" + faulty + "\" --seeds 0");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(faulty + ":9: warning: unknown key 'Colour='"), std::string::npos) << r.out;

    // A level the game refuses to play gets its warning and no bot games.
    std::ofstream(dir + "/empty.txt") << "ScoreScale=1|2|3\nShootBubbleCount=3\n";
    GameRun empty = runGame(dir, "--check-level \"" + dir + "/empty.txt\" --seeds 2");
    EXPECT_EQ(empty.status, 1) << empty.out;
    EXPECT_NE(empty.out.find("empty.txt:1: warning: level defines no bubble group"), std::string::npos)
        << empty.out;
    EXPECT_NE(empty.out.find("empty.txt: no bot games"), std::string::npos) << empty.out;

    GameRun missing = runGame(dir, "--check-level \"" + dir + "/none.txt\" --seeds 0");
    EXPECT_EQ(missing.status, 2) << missing.out;
    EXPECT_NE(missing.out.find("none.txt: error: cannot read"), std::string::npos) << missing.out;

    // Three casual games of the first level, each in a copy of the game of its own.
    const std::string first = std::string(FIZZLARK_SOURCE_DIR) + "/assets/level/QuestMode1-1.txt";
    GameRun bot = runGame(dir, "--check-level \"" + first + "\" --seeds 3 --bot casual");
    EXPECT_EQ(bot.status, 0) << bot.out << bot.err;
    EXPECT_NE(bot.out.find(first + ": bot (casual), 3 games: "), std::string::npos) << bot.out;
    EXPECT_NE(bot.out.find("score p10 "), std::string::npos) << bot.out;
    const bool suggested = bot.out.find(": suggested ScoreScale=") != std::string::npos;
    const bool noWin = bot.out.find(": no win, so no star thresholds") != std::string::npos;
    EXPECT_TRUE(suggested || noWin) << bot.out;
    EXPECT_EQ(bot.out.find("error"), std::string::npos) << bot.out;
}
