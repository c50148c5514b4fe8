// The bot's games one after another in one process (--autoplay --seeds): each game must start from what a
// fresh process has, so its result line is the one a separate run with that --seed prints.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Runs the game without a data folder of its own: the batch gives each game a scratch one.
GameRun runBatch(const std::string& dir, const std::string& args) {
    return runCommand(std::string("\"") + std::getenv("FIZZLARK_EXE") + "\" --headless --report-url \"\" " +
                          args,
                      dir + "/stderr.txt");
}

} // namespace

TEST(BatchE2E, EachGameIsTheGameASeparateRunPlays) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    struct Case {
        const char* level;
        const char* bot;
        int first, last;
    };
    // Quest levels of every stage, both bots, and the daily challenge (its rounds and boxes).
    const Case cases[] = {
        {"1-1", "perfect", 1, 3}, {"2-5", "casual", 4, 6},       {"3-7", "perfect", 10, 12},
        {"4-10", "casual", 1, 3}, {"challenge", "casual", 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + c.bot);
        const std::string level = std::string("--level ") + c.level + " --autoplay --bot " + c.bot;
        std::string separate;
        int worst = 0;
        for (int seed = c.first; seed <= c.last; ++seed) {
            GameRun one =
                runGame(testsupport::makeTempDir("e2e_batch_one"), level + " --seed " + std::to_string(seed));
            ASSERT_TRUE(one.status == 0 || one.status == 3) << one.out << one.err;
            separate += one.out;
            worst = std::max(worst, one.status);
        }
        const std::string range = std::to_string(c.first) + "-" + std::to_string(c.last);
        GameRun batch = runBatch(testsupport::makeTempDir("e2e_batch"), level + " --seeds " + range);
        EXPECT_EQ(batch.out, separate);
        EXPECT_EQ(linesOf(batch.out).size(), static_cast<std::size_t>(c.last - c.first + 1));
        // The worst verdict of its games: 0 when all were won, 3 when one was lost.
        EXPECT_EQ(batch.status, worst) << batch.err;
        expectCleanRun(batch);
    }
}

TEST(BatchE2E, TheLevelCheckerPlaysItsSeedsInBatches) {
    // Nine seeds from 5: copies of the game each play a run of them, and every game is counted once.
    const std::string dir = testsupport::makeTempDir("e2e_batch_check");
    const std::string file = std::string(FIZZLARK_SOURCE_DIR) + "/assets/level/QuestMode1-2.txt";
    GameRun check = runGame(dir, "--check-level \"" + file + "\" --seeds 5-13 --bot casual");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find(file + ": bot (casual), 9 games: "), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("error"), std::string::npos) << check.out;
}
