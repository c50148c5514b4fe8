// The count of what became of a level's specials, fed the grids a shot leaves step by step.
#include "host/automation/SpecialTally.h"

#include "rules/GameIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A grid from rows of cell codes: "." empty, a digit a colour, "S" stone, "T" thunder, "P" pandora,
// "B" bomb, "s" a red bubble with a shield.
Grid gridOf(const std::vector<std::string>& rows) {
    Grid g(6, 8, false, 20.52f);
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
            const char c = rows[y][x];
            Grid::Content content;
            content.type = c == 'S'   ? BubbleType::Stone
                           : c == 'T' ? BubbleType::Thunder
                           : c == 'P' ? BubbleType::Pandora
                           : c == 'B' ? BubbleType::Bomb
                           : c == 's' ? BubbleType::Red
                           : c == '.' ? 0
                                      : c - '0';
            content.shield = c == 's' ? 1 : 0;
            g.set(x, y, content);
        }
    }
    return g;
}

} // namespace

TEST(SpecialTally, TellsWhatPlaySetOffFromWhatMerelyFell) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> steps;
        int setOff, dropped;
    };
    const Case cases[] = {
        {"a thunder clears its row, the stone under it falls on the next step",
         {{"1111111", "2T22222", "..S...."}, {"1111111", ".......", "..S...."}, {"1111111"}},
         1,
         1},
        {"a shield takes a hit, then bursts as a plain bubble",
         {{"1111111", "2s11222"}, {"1111111", "21.1222"}, {"1111111", "2...222"}},
         1,
         0},
        {"a nearly bare top row lets everything go, the stone still hanging from it included",
         {{"11111..", "S......"}, {"1111...", "S......"}, {}},
         0,
         1},
        {"a pandora turns into a bomb, which blows out the stone beside it",
         {{"1111111", "2PS2222"}, {"1111111", "2BS2222"}, {"1111111", "....222"}},
         3,
         0},
    };
    for (const Case& c : cases) {
        SpecialTally tally;
        for (const auto& rows : c.steps) {
            tally.see(gridOf(rows));
        }
        EXPECT_EQ(tally.getSetOff(), c.setOff) << c.what;
        EXPECT_EQ(tally.getDropped(), c.dropped) << c.what;
    }
}
