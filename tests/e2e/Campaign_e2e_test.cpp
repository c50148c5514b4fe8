// The real executable, headless: the bot wins every quest level of the campaign with a pinned seed, no level
// asks for a picture or a file the game does not ship, and the win's replay proves the same result.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

struct CampaignRun {
    const char* level;
    // A seed the bot wins with; headless runs repeat exactly with it.
    int seed;
};

// Re-pin a level's seed when its design changes: sweep seeds with --autoplay and take one that wins.
const CampaignRun kRuns[] = {
    {"1-1", 1}, {"1-2", 1},  {"1-3", 1}, {"1-4", 1},  {"1-5", 1}, {"1-6", 1},  {"1-7", 1}, {"1-8", 1},
    {"1-9", 1}, {"1-10", 1}, {"2-1", 1}, {"2-2", 1},  {"2-3", 2}, {"2-4", 1},  {"2-5", 1}, {"2-6", 1},
    {"2-7", 1}, {"2-8", 1},  {"2-9", 3}, {"2-10", 1}, {"3-1", 1}, {"3-2", 2},  {"3-3", 1}, {"3-4", 1},
    {"3-5", 3}, {"3-6", 1},  {"3-7", 2}, {"3-8", 2},  {"3-9", 1}, {"3-10", 1}, {"4-1", 1}, {"4-2", 2},
    {"4-3", 1}, {"4-4", 2},  {"4-5", 1}, {"4-6", 4},  {"4-7", 7}, {"4-8", 1},  {"4-9", 2}, {"4-10", 1},
};

void PrintTo(const CampaignRun& run, std::ostream* os) {
    *os << run.level << " seed " << run.seed;
}

class CampaignE2E : public ::testing::TestWithParam<CampaignRun> {};

} // namespace

TEST_P(CampaignE2E, TheBotWinsThePinnedSeedWithEveryAssetFoundAndItsReplayProvesIt) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const CampaignRun& run = GetParam();
    std::string name = run.level;
    name[name.find('-')] = '_';
    const std::string dir = testsupport::makeTempDir("e2e_campaign_" + name);

    const std::string replay = dir + "/win.replay";
    GameRun r = runGame(dir, std::string("--level ") + run.level + " --autoplay --seed " +
                                 std::to_string(run.seed) + " --record \"" + replay + "\"");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(std::string("result=win level=") + run.level + " "), std::string::npos) << r.out;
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

INSTANTIATE_TEST_SUITE_P(AllLevels, CampaignE2E, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<CampaignRun>& info) {
                             std::string n = std::string("Level") + info.param.level;
                             n[n.find('-')] = '_';
                             return n;
                         });
