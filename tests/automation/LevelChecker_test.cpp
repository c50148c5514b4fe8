// The level checker: each slip the game's reader lets pass is named on its line, a clean level gives no
// warning, and the bot's games become figures and suggested star thresholds.
#include "host/automation/LevelCheckCommand.h"
#include "host/automation/LevelChecker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(FIZZLARK_TEST_FIXTURES) + "/levels/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string listed(const std::vector<LevelWarning>& warnings) {
    std::string out;
    for (const auto& w : warnings) {
        out += std::to_string(w.line) + ": " + w.message + "\n";
    }
    return out;
}

bool has(const std::vector<LevelWarning>& warnings, int line, const std::string& part) {
    for (const auto& w : warnings) {
        if (w.line == line && w.message.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A small level that is right in every way: the cases below add one slip each.
const std::string kCleanLevel = "// a clean level\n"
                                "Mode=0\n"
                                "Target=1|2000\n"
                                "ScoreScale=2000|4000|6000\n"
                                "CompleteAwardFirstTime=3=1\n"
                                "CompleteAwardRepeat=1|0.3\n"
                                "ShootBubbleCount=10\n"
                                "TotalGroup=1\n"
                                "GroupID=1\n"
                                "GroupRow=2\n"
                                "GroupCol=11\n"
                                "GroupAlign=false\n"
                                "GroupRandomMode=2\n"
                                "GroupRandomTypeCount=3\n"
                                "GroupRandomLayoutCoverage=0.9\n"
                                "GroupBubbles=\n"
                                "999 999 999 999 999 999 999 999 999 999 999\n"
                                "1 2|1 3 101 5 6 7 100 0 0 0\n"
                                "GuideID=1\n"
                                "GuideCondition=3\n"
                                "GuideConditionParam=-1\n"
                                "GuideResumeAction=3\n"
                                "GuideContent=1\n"
                                "0|all clear$$well done|0.5,0.5|null|0.6|0\n";
// The line after the clean level's last one.
constexpr int kAfterClean = 25;

} // namespace

TEST(LevelChecker, EverySlipOfTheFaultyFixtureIsNamedOnItsLineAndNothingElse) {
    const std::vector<LevelWarning> w =
        LevelChecker::check(readFixture("faulty_level.txt"), FIZZLARK_TEST_FIXTURES);
    const struct {
        int line;
        const char* part;
    } expected[] = {
        {4, "next level '9-10' does not exist"},
        {5, "target score of 0"},
        {6, "do not rise"},
        {7, "CompleteAwardRepeat= is hidden behind a tab"},
        {8, "item 12, which does not exist"},
        {9, "unknown key 'Colour='"},
        {10, "repeated key Mode= (first on line 2)"},
        {11, "before any ShootBubbleCount="},
        {13, "repeated key ShootBubbleOrder="},
        {13, "5 bubbles for 4 shots"},
        {13, "type 500 does not exist"},
        {14, "GroupRow= outside a group section"},
        {16, "guide option 4 does not exist"},
        {18, "top row holds 4 bubbles"},
        // The game's own reader says this one, when it draws the group's colours.
        {18, "random cells but no colour pool"},
        {21, "'False' is neither true nor false"},
        {25, "row 2 has 2 cells for GroupCol=4"},
        {26, "row 3 has 5 cells"},
        {28, "top row holds 2 bubbles"},
        {34, "can never hold"},
        {37, "that group is never built"},
        {39, "guide step has 5 fields"},
    };
    for (const auto& e : expected) {
        EXPECT_TRUE(has(w, e.line, e.part)) << e.line << ": " << e.part << "\n" << listed(w);
    }
    EXPECT_EQ(w.size(), std::size(expected)) << listed(w);
}

TEST(LevelChecker, ACleanLevelHasNoWarningAndEachAddedSlipIsCaught) {
    EXPECT_EQ(listed(LevelChecker::check(kCleanLevel, "")), "");
    const struct {
        const char* added; // lines after the clean level
        int line;          // of the warning, counted within `added` from 1
        const char* part;
    } cases[] = {
        {"\t\t\n", 1, "tabs only"},
        {"mode=1\n", 1, "case-sensitive: Mode="},
        {"  // note\n", 1, "comment must start"},
        {"TotalGuide=abc\nMode=2x\n", 2, "'2x' is not a whole number; the game reads it as 2"},
        {"GroupID=2\nGroupRow=1\nGroupCol=12\nMode=1\nGroupRandomLayoutCoverage=1.5\nGroupBubbles=\n"
         "1 1 1 1 1 1 1 1 1 1 1 1\n",
         3, "the play field holds 1 to 11"},
        {"GroupID=2\nGroupRow=1\nGroupCol=11\nMode=1\nGroupBubbles=\n1 1 1 1 1 1 1 1 1 1 1\n", 4,
         "level key Mode= inside a group section"},
        {"GroupID=2\nGroupRow=1\nGroupCol=11\nGroupRandomLayoutCoverage=1.5\nGroupBubbles=\n1 1 1 1 1 1 1 1 "
         "1 1 1\n",
         4, "outside 0 to 1"},
        // More sections than TotalGroup= made room for: the game's reader says so itself.
        {"GroupID=2\nGroupRow=1\nGroupCol=11\nGroupBubbles=\n1 1 1 1 1 1 1 1 1 1 1\n", 1, "no free slot"},
        {"GroupID=2\nGroupRow=1\n", 1, "without GroupBubbles="},
        // The game's own reader says this one, on the row where it found them.
        {"GroupID=2\nGroupRow=1\nGroupCol=11\nGroupBubbles=\n999 1 1 1 1 1 1 1 1 1 1\n", 5,
         "random cells (999) in a group of random mode 0"},
        {"GroupID=2\nGroupRow=1\nGroupCol=11\nGroupAlign=false\r\nGroupBubbles=\n1 1 1 1 1 1 1 1 1 1 1\n", 4,
         "neither true nor false"},
        {"GuideID=2\nGuideCondition=3\nGuideConditionParam=2\nGuideResumeAction=1\nGuideContent=1\n0|a|0,0|"
         "null|0|0\n",
         1, "GuideResumeAction=2"},
        {"GuideID=2\nGuideCondition=4\nGuideConditionParam=3\nGuideContent=1\n0|a|0,0|null|0|0\n", 1,
         "drum is raised with 0 or 1"},
        {"GuideID=2\nGuideCondition=7\nGuideConditionParam=0\nGuideContent=1\n// step\n", 5,
         "read as a guide step"},
        {"GuideID=2\nGuideCondition=7\nGuideConditionParam=0\nGuideContent=0\n", 1, "no such event"},
        {"GuideID=2\nGuideCondition=1\n", 1, "without GuideContent="},
        {"PowerScaleStart=0=1|7=2|3=9|x\n", 1, "bumper place 7"},
        {"PowerScaleStart=0=1|7=2|3=9|x\n", 1, "bumper type 9"},
        {"PowerScaleStart=0=1|7=2|3=9|x\n", 1, "'x' has no '='"},
        {"ShootBubbleOrder=1  2\n", 1, "two spaces in a row"},
        {"ScoreScale=100|200\n", 1, "wants three thresholds"},
    };
    for (const auto& c : cases) {
        const auto w = LevelChecker::check(kCleanLevel + c.added, "");
        EXPECT_TRUE(has(w, kAfterClean + c.line - 1, c.part)) << c.added << "\n" << listed(w);
    }
    // What a whole file lacks is said on its first line.
    EXPECT_TRUE(has(LevelChecker::check("Mode=0\n", ""), 1, "no ScoreScale="));
    const auto noGuide =
        LevelChecker::check("ScoreScale=1|2|3\nShootBubbleCount=1\nGuideDisableOption=3\n", "");
    EXPECT_TRUE(has(noGuide, 3, "has no effect")) << listed(noGuide);
}

TEST(LevelChecker, BotGamesGiveFiguresAndThresholdsForAQuarterOfTheWins) {
    std::vector<BotGame> games;
    for (int s = 1; s <= 8; ++s) {
        games.push_back({true, s * 1000 + 50});
    }
    games.push_back({false, 500, 12});
    games.push_back({false, 900, 4});
    const int thresholds[3] = {2000, 4000, 8000};
    BotFigures f = summariseBotGames(games, thresholds, 0);
    EXPECT_EQ(f.games, 10);
    EXPECT_EQ(f.wins, 8);
    EXPECT_EQ(f.percentile[0], 500);  // p10 of the ten scores
    EXPECT_EQ(f.percentile[2], 3050); // p50: the fifth of ten
    EXPECT_EQ(f.percentile[4], 7050); // p90: the ninth
    // Won with 1+ stars: 2050 and up (7 games); 2+: 4050 and up (5); 3: 8050 (1); of all ten games.
    EXPECT_EQ(f.starShare[0], 70);
    EXPECT_EQ(f.starShare[1], 50);
    EXPECT_EQ(f.starShare[2], 10);
    // Every win a star, half of them two, the best quarter three, in whole hundreds.
    EXPECT_EQ(f.suggested[0], 1000);
    EXPECT_EQ(f.suggested[1], 5000);
    EXPECT_EQ(f.suggested[2], 7000);
    EXPECT_EQ(f.suggestedThreeStarWins, 2);
    EXPECT_EQ(f.lostSeeds, (std::vector<long>{12, 4}));
    // A score level's first star is its target; thresholds always rise, even over equal scores.
    f = summariseBotGames({{true, 3000}, {true, 3000}}, thresholds, 2500);
    EXPECT_EQ(f.suggested[0], 2500);
    EXPECT_EQ(f.suggested[1], 3000);
    EXPECT_EQ(f.suggested[2], 3100);
    // No win: nothing to suggest.
    f = summariseBotGames({{false, 10}}, thresholds, 0);
    EXPECT_EQ(f.suggested[2], 0);
    EXPECT_EQ(f.starShare[0], 0);
}

TEST(LevelChecker, TheBotsSummaryLineIsReadEvenWithSpacesInTheLevelName) {
    BotGame g;
    ASSERT_TRUE(parseBotSummary(
        "result=win level=/tmp/my levels/a score=9.txt score=1200 stars=2 shots=5 seed=3", g));
    EXPECT_TRUE(g.won);
    EXPECT_EQ(g.score, 1200);
    EXPECT_EQ(g.seed, 3);
    ASSERT_TRUE(parseBotSummary("result=lose level=1-1 score=300 stars=0 shots=9 seed=1 bot=casual", g));
    EXPECT_FALSE(g.won);
    EXPECT_EQ(g.score, 300);
    EXPECT_FALSE(parseBotSummary("demo screenshots: /tmp", g));
    EXPECT_FALSE(parseBotSummary("result=win level=1-1 score=x", g));
}
