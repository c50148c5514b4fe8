// The real executable, headless: the level checker's bot plays every quest level on pinned seeds and each
// level keeps the place the campaign gives it; then the bot wins every level once more on a seed of its
// own, no level asks for a picture or a file the game does not ship, and the win's replay proves the same
// result.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kStages = 4;
constexpr int kLevelsPerStage = 10;
// The checker's bot plays seeds 1 to this on every level: few enough for the sanitizer build, and pinned,
// so the figures are exact. scripts/level-sweep.py plays 25 seeds with both bots for the full picture.
constexpr int kPinnedSeeds = 4;
// The recorded win is played on the next seed, so that every game the suite plays is a different one.
// Re-pick it when a level's design changes: scripts/level-sweep.py lists the seeds the bot loses.
constexpr int kReplaySeed = kPinnedSeeds + 1;

std::string levelFile(int stage, int level) {
    return std::string(FIZZLARK_SOURCE_DIR) + "/assets/level/QuestMode" + std::to_string(stage) + "-" +
           std::to_string(level) + ".txt";
}

// What the checker says of one level's games: "FILE: bot (perfect), N games: W won (P%); ...; games won
// with 1+ stars A%, 2+ B%, 3 C%".
struct CheckedLevel {
    bool found = false;
    int games = 0, wins = 0;
    int oneStar = 0, threeStars = 0; // per cent of all games
};

CheckedLevel readFigures(const std::string& out, const std::string& file) {
    CheckedLevel c;
    std::istringstream lines(out);
    const std::string head = file + ": bot (perfect), ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(head, 0) != 0) {
            continue;
        }
        const std::string rest = line.substr(head.size());
        int percent = 0;
        c.found = std::sscanf(rest.c_str(), "%d games: %d won (%d%%)", &c.games, &c.wins, &percent) == 3;
        const std::size_t stars = rest.find("games won with 1+ stars ");
        int two = 0;
        c.found = c.found && stars != std::string::npos &&
                  std::sscanf(rest.c_str() + stars, "games won with 1+ stars %d%%, 2+ %d%%, 3 %d%%",
                              &c.oneStar, &two, &c.threeStars) == 3;
    }
    return c;
}

std::vector<std::string> allLevels() {
    std::vector<std::string> levels;
    for (int stage = 1; stage <= kStages; ++stage) {
        for (int level = 1; level <= kLevelsPerStage; ++level) {
            levels.push_back(std::to_string(stage) + "-" + std::to_string(level));
        }
    }
    return levels;
}

class CampaignStageE2E : public ::testing::TestWithParam<int> {};
class CampaignE2E : public ::testing::TestWithParam<std::string> {};

} // namespace

// The campaign's bands over 25 games are: the perfect bot wins at least 88 % of every level, and 10 to 40 %
// of its games reach 3 stars. Four pinned games say it as exactly as four games can: every one is won, every
// win earns a star, and 3 stars come to one or two of them, neither a given nor out of reach.
TEST_P(CampaignStageE2E, EveryLevelStaysWithinItsBandsOnThePinnedSeeds) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const int stage = GetParam();
    std::string args = "--check-level";
    for (int level = 1; level <= kLevelsPerStage; ++level) {
        args += " \"" + levelFile(stage, level) + "\"";
    }
    const std::string dir = testsupport::makeTempDir("e2e_campaign_stage" + std::to_string(stage));
    GameRun r = runGame(dir, args + " --seeds " + std::to_string(kPinnedSeeds));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (int level = 1; level <= kLevelsPerStage; ++level) {
        SCOPED_TRACE(std::to_string(stage) + "-" + std::to_string(level));
        const CheckedLevel c = readFigures(r.out, levelFile(stage, level));
        ASSERT_TRUE(c.found) << r.out;
        EXPECT_EQ(c.games, kPinnedSeeds) << r.out;
        EXPECT_EQ(c.wins, kPinnedSeeds) << r.out;
        EXPECT_EQ(c.oneStar, 100) << "a win without a star\n" << r.out;
        EXPECT_GE(c.threeStars, 100 / kPinnedSeeds) << "3 stars out of reach\n" << r.out;
        EXPECT_LE(c.threeStars, 2 * 100 / kPinnedSeeds) << "3 stars given away\n" << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(AllStages, CampaignStageE2E, ::testing::Range(1, kStages + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Stage" + std::to_string(info.param);
                         });

TEST_P(CampaignE2E, TheBotWinsWithEveryAssetFoundAndItsReplayProvesIt) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string level = GetParam();
    std::string name = level;
    name[name.find('-')] = '_';
    const std::string dir = testsupport::makeTempDir("e2e_campaign_" + name);

    const std::string replay = dir + "/win.replay";
    GameRun r = runGame(dir, "--level " + level + " --autoplay --seed " + std::to_string(kReplaySeed) +
                                 " --record \"" + replay + "\"");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("result=win level=" + level + " "), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("Invalid spriteFrameName"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("could not be read"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cannot load"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("has no glyph"), std::string::npos) << r.err;

    // Played back without the bot: the same result line, and the replay says it agrees.
    GameRun again = runGame(dir, "--replay \"" + replay + "\"");
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(again.out, r.out);
    EXPECT_NE(again.err.find("the same result as recorded"), std::string::npos) << again.err;
}

INSTANTIATE_TEST_SUITE_P(AllLevels, CampaignE2E, ::testing::ValuesIn(allLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = "Level" + info.param;
                             n[n.find('-')] = '_';
                             return n;
                         });
