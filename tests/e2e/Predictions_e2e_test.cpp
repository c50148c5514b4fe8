// The bot foretells every shot with the game's own shot rules on a copy of the grid; played for real, each
// quest level on a few seeds, the game must leave exactly the grid foretold. FIZZLARK_PREDICTION_SEEDS
// plays more seeds (the suite's default keeps the sanitizer build quick).
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int seedsToPlay() {
    const char* v = std::getenv("FIZZLARK_PREDICTION_SEEDS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 2;
}

class PredictionsE2E : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(PredictionsE2E, TheGameLeavesTheGridTheBotForetoldAfterEveryShot) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const int stage = GetParam();
    const std::string dir = testsupport::makeTempDir("e2e_predictions_stage" + std::to_string(stage));
    int checked = 0;
    for (int level = 1; level <= 10; ++level) {
        const std::string file = std::string(FIZZLARK_SOURCE_DIR) + "/assets/level/QuestMode" +
                                 std::to_string(stage) + "-" + std::to_string(level) + ".txt";
        for (int seed = 1; seed <= seedsToPlay(); ++seed) {
            SCOPED_TRACE(file + " seed " + std::to_string(seed));
            GameRun r = runGame(dir, "--level-file \"" + file + "\" --autoplay --check-predictions --seed " +
                                         std::to_string(seed));
            int n = -1, uncertain = -1, differ = -1;
            const std::size_t at = r.err.find("predictions: ");
            ASSERT_NE(at, std::string::npos) << r.err;
            ASSERT_EQ(std::sscanf(r.err.c_str() + at,
                                  "predictions: %d checked, %d by draw or light, %d differ", &n, &uncertain,
                                  &differ),
                      3)
                << r.err;
            EXPECT_EQ(differ, 0) << r.err;
            checked += n;
        }
    }
    // Every level has shots the rules foretell; a check that compares nothing would pass as well.
    EXPECT_GE(checked, 10 * seedsToPlay());
}

INSTANTIATE_TEST_SUITE_P(AllStages, PredictionsE2E, ::testing::Range(1, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Stage" + std::to_string(info.param);
                         });
