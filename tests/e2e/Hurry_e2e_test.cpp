// The real executable, headless: the bot plays every quest level on the campaign's pinned seeds twice,
// once as it always does and once tapping as each level's ending begins. The tap plays the ending at 4x
// and changes nothing else: the same result lines, the same records and items in the player's store.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kStages = 4;
constexpr int kLevelsPerStage = 10;
// The campaign test's pinned seeds: endings won and lost, with and without bonus shots.
constexpr const char* kSeeds = "2001-2004";

// What the store keeps of the games: every level's record and the item stock.
std::string storedProgress(const std::string& dir) {
    GameRun r = runGame(dir, "--export-save \"" + dir + "/save.json\"");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string save = readFile(dir + "/save.json");
    const std::size_t from = save.find("\"levels\"");
    const std::size_t to = save.find("\"calendar\"");
    EXPECT_NE(from, std::string::npos) << save;
    return from == std::string::npos ? save : save.substr(from, to == std::string::npos ? to : to - from);
}

// The "ending: P s of play shown in S s, hurried" lines the hurrying bot writes, one a game.
struct Ending {
    double played = 0, shown = 0;
    bool hurried = false;
};

std::vector<Ending> endingsOf(const std::string& err) {
    std::vector<Ending> endings;
    for (const std::string& line : linesOf(err)) {
        Ending e;
        if (std::sscanf(line.c_str(), "ending: %lf s of play shown in %lf s", &e.played, &e.shown) == 2) {
            e.hurried = line.find(", hurried") != std::string::npos;
            endings.push_back(e);
        }
    }
    return endings;
}

class HurryE2E : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(HurryE2E, ATapAtTheEndingsStartChangesNoResultLineNoRecordAndNoItem) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const int stage = GetParam();
    for (int level = 1; level <= kLevelsPerStage; ++level) {
        const std::string name = std::to_string(stage) + "-" + std::to_string(level);
        SCOPED_TRACE(name);
        const std::string dirName = "e2e_hurry_" + std::to_string(stage) + "_" + std::to_string(level);
        const std::string plainDir = testsupport::makeTempDir(dirName + "_plain");
        const std::string hurriedDir = testsupport::makeTempDir(dirName + "_hurried");
        const std::string games = "--level " + name + " --autoplay --seeds " + kSeeds;
        GameRun plain = runGame(plainDir, games);
        GameRun hurried = runGame(hurriedDir, games + " --hurry");
        ASSERT_NE(plain.out.find("result="), std::string::npos) << plain.out << plain.err;
        EXPECT_EQ(hurried.out, plain.out);
        EXPECT_EQ(hurried.status, plain.status);
        EXPECT_EQ(storedProgress(hurriedDir), storedProgress(plainDir));

        // Each game was hurried from its ending's first steps: it was seen in about a quarter of its time
        // (a lesson the ending brings, about the drum, is read at the game's own pace).
        const std::vector<Ending> endings = endingsOf(hurried.err);
        EXPECT_EQ(endings.size(), linesOf(plain.out).size()) << hurried.err;
        for (const Ending& e : endings) {
            EXPECT_TRUE(e.hurried);
            EXPECT_GT(e.played, 1.0);
            EXPECT_LE(e.shown, e.played / 3) << e.played << " s of play";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllStages, HurryE2E, ::testing::Range(1, kStages + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Stage" + std::to_string(info.param);
                         });

// The hurrying tap is one of the game's inputs: a replay of a hurried game plays it again at the same step
// and hurries the same ending, to the same result.
TEST(HurryReplayE2E, AHurriedGamesReplayHurriesItsEndingAlike) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_hurry_replay");
    const std::string replay = dir + "/hurried.replay";
    GameRun recorded = runGame(dir, "--level 2-3 --autoplay --seed 1 --hurry --record \"" + replay + "\"");
    ASSERT_EQ(recorded.status, 0) << recorded.out << recorded.err;
    const std::vector<Ending> was = endingsOf(recorded.err);
    ASSERT_EQ(was.size(), 1u) << recorded.err;

    const std::string again = testsupport::makeTempDir("e2e_hurry_replay_again");
    GameRun replayed = runGame(again, "--replay \"" + replay + "\" --log-level debug");
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.out, recorded.out);
    EXPECT_NE(replayed.err.find("the same result as recorded"), std::string::npos) << replayed.err;
    char line[96];
    std::snprintf(line, sizeof line, "ending: %.2f s of play shown in %.2f s (hurried)", was[0].played,
                  was[0].shown);
    EXPECT_NE(replayed.err.find(line), std::string::npos) << line << "\n" << replayed.err;
}
