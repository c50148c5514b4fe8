// A won level is stored as one batch. The bot wins 1-1 on a fresh save, killed at each of the game's syncs
// in turn: the next start finds either the whole win (1-1 complete, 1-2 open, its first-win drum and aim)
// or none of it, never a record without its items or an open level without its record.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// What of the win a save holds: how many of its four parts.
int partsOfTheWin(const nlohmann::json& save) {
    int parts = 0;
    for (const auto& level : save["levels"]) {
        if (level["level"] == "1-1" && level["status"] == 2) {
            ++parts;
        }
        if (level["level"] == "1-2" && level["status"].get<int>() >= 1) {
            ++parts;
        }
    }
    for (const auto& item : save["items"]) {
        // 1-1 gives a drum (1) and an aim (4) the first time it is won.
        if ((item["type"] == 1 || item["type"] == 4) && item["count"].get<int>() >= 1) {
            ++parts;
        }
    }
    return parts;
}

} // namespace

TEST(WinBatchE2E, AGameKilledAtAnyOfItsSyncsKeepsTheWholeWinOrNoneOfIt) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    ASSERT_EQ(std::system("strace -V >/dev/null 2>&1"), 0)
        << "strace is missing (scripts/setup.sh installs it)";
    const std::string exe = std::getenv("FIZZLARK_EXE");
    const std::string dir = testsupport::makeTempDir("e2e_win_batch");
    bool sawNone = false, sawWhole = false, finished = false;
    // A won game syncs a few dozen times; the loop ends at the first run that outlives every kill.
    for (int n = 1; n <= 80 && !finished; ++n) {
        SCOPED_TRACE("killed at sync " + std::to_string(n));
        const std::string run = dir + "/kill" + std::to_string(n);
        fs::create_directories(run);
        const GameRun played = runCommand(
            "strace -f -o /dev/null -e inject=fdatasync,fsync:signal=KILL:when=" + std::to_string(n) + " \"" +
                exe + "\" --headless --report-url \"\" --data-dir \"" + run +
                "/data\" --level 1-1 --autoplay --seed 5",
            run + "/played.txt");
        finished = played.out.find("result=win") != std::string::npos;
        const GameRun exported = runGame(run, "--export-save \"" + run + "/save.json\"");
        if (exported.status != 0) {
            // Killed before the store was first made: nothing of the game at all.
            sawNone = true;
            continue;
        }
        const nlohmann::json save = nlohmann::json::parse(readFile(run + "/save.json"), nullptr, false);
        ASSERT_TRUE(save.is_object()) << readFile(run + "/save.json");
        const int parts = partsOfTheWin(save);
        EXPECT_TRUE(parts == 0 || parts == 4) << parts << " of the win's 4 parts\n" << save.dump(1);
        sawNone = sawNone || parts == 0;
        sawWhole = sawWhole || parts == 4;
    }
    EXPECT_TRUE(finished) << "some run should have outlived every kill";
    EXPECT_TRUE(sawNone && sawWhole) << "the kills should fall both before and after the win was stored";
}
