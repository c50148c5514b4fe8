// Group sections, colour pools and random layouts.
#include "level/BubbleGroupProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/Utils.h"
#include "engine/base/Log.h"

using Cells = std::vector<std::pair<int, int>>;

namespace {

engine::RefPtr<BubbleGroupProfile> parseGroup(const std::string& text, int* used = nullptr) {
    auto group = BubbleGroupProfile::create();
    int n = group->parse(Utils::splitLines(text), 0);
    if (used) {
        *used = n;
    }
    return group;
}

int countType(const Cells& cells, int type) {
    return static_cast<int>(
        std::count_if(cells.begin(), cells.end(), [&](auto& c) { return c.first == type; }));
}

} // namespace

TEST(BubbleGroupProfile, CellsShieldsAndShortRows) {
    int used = 0;
    auto g = parseGroup("GroupID=1\nGroupRow=2\nGroupCol=3\nGroupBubbles=\n1 2 3\n4|2 5\nMode=9\n", &used);
    EXPECT_EQ(used, 6);
    EXPECT_EQ(g->getBubbles(), (Cells{{1, 0}, {2, 0}, {3, 0}, {4, 2}, {5, 0}, {0, 0}}));
    // Extra words are dropped; a "//" row still counts as a row of empty cells; blank rows don't count.
    g = parseGroup("GroupID=1\nGroupRow=3\nGroupCol=2\nGroupBubbles=\n  1 2 3\n\n// x\n\t6\t7\n", &used);
    EXPECT_EQ(used, 8);
    EXPECT_EQ(g->getBubbles(), (Cells{{1, 0}, {2, 0}, {0, 0}, {0, 0}, {6, 0}, {7, 0}}));
    // A line of tabs (or spaces around tabs) is not blank, since tab trimming gives it back whole: it is
    // a row of empty cells, and the row after it is never read.
    for (const char* tabs : {"\t\t", " \t "}) {
        g = parseGroup(
            std::string("GroupID=1\nGroupRow=2\nGroupCol=2\nGroupBubbles=\n1 1\n") + tabs + "\n2 2\n", &used);
        EXPECT_EQ(used, 6) << "[" << tabs << "]";
        EXPECT_EQ(g->getBubbles(), (Cells{{1, 0}, {1, 0}, {0, 0}, {0, 0}})) << "[" << tabs << "]";
    }
}

TEST(BubbleGroupProfile, SectionKeys) {
    struct Case {
        std::string align;
        bool shifted;
    } aligns[] = {{"false", false}, {"False", true}, {"true", true}, {"false\r", true}, {"", true}};
    for (const Case& c : aligns) {
        auto g = parseGroup("GroupID=1\nGroupAlign=" + c.align + "\nGroupBubbles=\n");
        EXPECT_EQ(g->isFirstLineHalfAlign(), c.shifted) << "[" << c.align << "]";
    }
    auto g =
        parseGroup("GroupID=4\nGroupRandomMode=2\nGroupRandomTypeCount=9\nGroupRandomLayoutCoverage=0.75\n"
                   "GroupRandomColorMapping=FALSE\nGroupBubbles=\n");
    EXPECT_EQ(g->getGroupId(), 4);
    EXPECT_EQ(g->getRandomMode(), 2);
    EXPECT_EQ(g->getRandomTypeCount(), 6); // the pool can't hold more distinct colours
    EXPECT_FLOAT_EQ(g->getRandomLayoutCoverage(), 0.75f);
    EXPECT_TRUE(g->isRandomColorMapping());
    EXPECT_FALSE(
        parseGroup("GroupID=1\nGroupRandomColorMapping=false\nGroupBubbles=\n")->isRandomColorMapping());
}

TEST(BubbleGroupProfile, BrokenSectionsStayInBounds) {
    int used = 0;
    // No GroupBubbles: the section walks to the end of the file.
    auto g = parseGroup("GroupID=1\nGroupRow=2\n\nfoo\n", &used);
    EXPECT_EQ(used, 4);
    EXPECT_TRUE(g->getBubbles().empty());
    // Fewer rows than declared before the end of the file.
    g = parseGroup("GroupID=1\nGroupRow=5\nGroupCol=2\nGroupBubbles=\n1 1\n", &used);
    EXPECT_EQ(used, 5);
    EXPECT_EQ(g->getBubbles().size(), 10u);
    // Absurd sizes are capped, negative ones read as none.
    g = parseGroup("GroupID=1\nGroupRow=100000000\nGroupCol=100000000\nGroupBubbles=\n");
    EXPECT_EQ(g->getRow(), BubbleGroupProfile::kMaxRows);
    EXPECT_EQ(g->getCol(), BubbleGroupProfile::kMaxCols);
    g = parseGroup("GroupID=1\nGroupRow=-3\nGroupCol=-3\nGroupBubbles=\n1 2\n");
    EXPECT_TRUE(g->getBubbles().empty());
}

TEST(BubbleGroupProfile, TypePoolAndRandomColours) {
    srand48(8);
    for (int run = 0; run < 50; ++run) {
        auto g = parseGroup("GroupID=1\nGroupRow=2\nGroupCol=4\nGroupRandomMode=1\nGroupRandomTypeCount=3\n"
                            "GroupBubbles=\n999 999|1 3 999\n999 0 999 999\n");
        g->randomizeBubbles(0, 0);
        std::vector<int> pool = g->getPickType();
        ASSERT_EQ(pool.size(), 3u);
        ASSERT_EQ(std::set<int>(pool.begin(), pool.end()).size(), 3u);
        Cells cells = g->getBubbles();
        EXPECT_EQ(cells[1].second, 1); // the shield stays
        EXPECT_EQ(cells[2].first, 3);
        EXPECT_EQ(cells[5].first, 0);
        for (int i : {0, 1, 3, 4, 6, 7}) {
            EXPECT_NE(std::find(pool.begin(), pool.end(), cells[i].first), pool.end());
        }
        // Meeting the group again changes no cell; only the pool grows.
        g->randomizeBubbles(0, 0);
        EXPECT_EQ(g->getBubbles(), cells);
        EXPECT_EQ(g->getPickType().size(), 6u);
    }
}

TEST(BubbleGroupProfile, LayoutCoverageEmptiesTheRoundedShare) {
    struct Case {
        const char* coverage;
        int emptied;
    } cases[] = {{"0.5", 2}, {"0.9", 1}, {"0.4", 2}, {"1", 1}, {"0", 4}, {"-3", 4}};
    srand48(9);
    for (const Case& c : cases) {
        auto g = parseGroup(std::string("GroupID=1\nGroupRow=1\nGroupCol=5\nGroupRandomMode=2\n"
                                        "GroupRandomTypeCount=2\nGroupRandomLayoutCoverage=") +
                            c.coverage + "\nGroupBubbles=\n999 999 3 999 999\n");
        g->randomizeBubbles(0, 0);
        Cells cells = g->getBubbles();
        EXPECT_EQ(countType(cells, 0), c.emptied) << c.coverage;
        EXPECT_EQ(countType(cells, 999), 0);
        EXPECT_EQ(cells[2].first, 3);
    }
}

TEST(BubbleGroupProfile, RandomCellsWithoutAPoolBecomeEmpty) {
    auto g = parseGroup("GroupID=1\nGroupRow=1\nGroupCol=2\nGroupRandomMode=1\nGroupBubbles=\n999 2\n");
    g->randomizeBubbles(0, 0);
    EXPECT_EQ(g->getBubbles(), (Cells{{0, 0}, {2, 0}}));
}

// Random cells are coloured only by random modes 1 and 2; in a fixed group (mode 0, or none given) they
// would be bubbles that show nothing, so the parser warns and leaves them empty.
TEST(BubbleGroupProfile, RandomCellsOfAFixedGroupAreLeftEmptyWithAWarning) {
    std::vector<std::string> lines;
    int sink = engine::log::addSink([&](engine::LogLevel, const std::string& l) { lines.push_back(l); });
    for (const char* mode : {"GroupRandomMode=0\n", ""}) {
        lines.clear();
        auto g = parseGroup(std::string("GroupID=4\nGroupRow=1\nGroupCol=3\n") + mode +
                            "GroupBubbles=\n999 2 999|1\n");
        EXPECT_EQ(g->getBubbles(), (Cells{{0, 0}, {2, 0}, {0, 0}})) << mode;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("group 4: 2 random cells (999)") != std::string::npos;
        })) << mode;
    }
    lines.clear();
    auto random = parseGroup("GroupID=5\nGroupRow=1\nGroupCol=2\nGroupRandomMode=1\nGroupBubbles=\n999 2\n");
    EXPECT_EQ(random->getBubbles()[0].first, 999) << "kept for the randomising";
    EXPECT_TRUE(lines.empty());
    engine::log::removeSink(sink);
}
