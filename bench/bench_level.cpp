// Level file parsing speed: a 100-line level with groups, shots and guides, as a game screen reads it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "level/GameLevelProfile.h"

namespace {

// Builds the level as plain text. Each GroupRow and GroupCol must agree with the rows written
// after GroupBubbles=, so changing one means changing the other.
std::string makeLevel() {
    std::string t = "// benchmark level\nMode=0\nTarget=1|30000\nScoreScale=10000|20000|30000\n"
                    "PowerScaleStart=0=1|4=1|8=1\nPowerScaleSequence=100=2|250=3|500=2|800=3\n"
                    "CompleteAwardFirstTime=3=2|2=1\nCompleteAwardRepeat=1|0.5\nShootBubbleCount=40\n"
                    "ShootBubbleOrder=1 2 3 4 5 6 0 0 1 2 3 4 5 6 0 0\nTotalGroup=4\nGuideDisableOption=3\n";
    for (int g = 1; g <= 4; ++g) {
        t += "GroupID=" + std::to_string(g) +
             "\nGroupRow=16\nGroupCol=11\nGroupAlign=false\nGroupRandomMode=1\nGroupRandomTypeCount=4\n"
             "GroupBubbles=\n";
        for (int r = 0; r < 16; ++r) {
            // Cells are separated by spaces, and 2|1 is a single cell, so this line holds 11 cells
            // to match GroupCol=11.
            t += "999 1 2|1 999 3 4 999 5 6 999 101\n";
        }
    }
    while (std::count(t.begin(), t.end(), '\n') < 94) {
        t += "// padding\n";
    }
    t += "GuideID=1\nGuideCondition=1\nGuideConditionParam=0\nGuideContent=2\n"
         "0|瞄准$$发射|0.5,0.3|null|0.25|205\n5|拖动|0.2,0.6|NULL|0.5|0\n";
    return t;
}

void BM_ParseLevel100Lines(benchmark::State& state) {
    const std::string text = makeLevel();
    // Seeding once before the loop makes any drand48-family draws during parsing follow the same
    // sequence from run to run.
    srand48(1);
    for (auto _ : state) {
        auto profile = GameLevelProfile::createWithContent(text);
        benchmark::DoNotOptimize(profile.get());
    }
    // Counted from the text itself: 12 header lines, 4 groups of 7 + 16 lines and 6 guide lines
    // give 110.
    state.counters["lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
}
BENCHMARK(BM_ParseLevel100Lines);

} // namespace

BENCHMARK_MAIN();
