// The shipped quest campaign: every level file 1-1 .. 4-10 reads cleanly with the game's own parser, the
// levels chain in order, their grids fit the play field, each stage preview shows its ten levels, and every
// special bubble is taught by a lesson where it first appears.
#include "level/BubbleGroupProfile.h"
#include "level/GameLevelProfile.h"
#include "level/GuideContentProfile.h"
#include "level/GuideProfile.h"
#include "playfield/BubbleType.h"
#include "screens/SelectLevelScreen.h"

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kStages = 4;
constexpr int kLevelsPerStage = 10;
// The play field is eleven bubbles wide.
constexpr int kFieldColumns = 11;
// Taller than this and the grid would take dozens of shots just to scroll into view.
constexpr int kMaxSaneRows = 16;
// After every shot the whole grid drops once its top row holds fewer bubbles than this.
constexpr int kTopRowHold = 5;
// A level tile has room for this many rows of its miniature above the score bar.
constexpr int kPreviewRows = 8;

std::string levelName(int stage, int level) {
    return std::to_string(stage) + "-" + std::to_string(level);
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        lines.push_back(l);
    }
    return lines;
}

// The value of the first line starting with `key`, or "<none>".
std::string rawValue(const std::vector<std::string>& lines, const std::string& key) {
    for (const auto& l : lines) {
        if (l.rfind(key, 0) == 0) {
            return l.substr(key.size());
        }
    }
    return "<none>";
}

// The group sections of a file as written, before any random cell is drawn.
std::vector<engine::RefPtr<BubbleGroupProfile>> rawGroups(const std::vector<std::string>& lines) {
    std::vector<engine::RefPtr<BubbleGroupProfile>> groups;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].rfind("GroupID=", 0) == 0) {
            auto g = BubbleGroupProfile::create();
            i += g->parse(lines, i) - 1;
            groups.push_back(g);
        }
    }
    return groups;
}

bool knownCellType(int t) {
    return (t >= 0 && t <= 7) || (t >= 100 && t <= 109) || t == BubbleGroupProfile::kRandomCellType;
}

// A shifted row has one cell fewer: a bubble in its last column would hang off the field's right edge.
bool isShiftedRow(const BubbleGroupProfile& g, int row) {
    return g.isFirstLineHalfAlign() ? row % 2 == 0 : row % 2 == 1;
}

class Campaign : public ::testing::Test {
protected:
    void SetUp() override {
        files = engine::FileUtils::getInstance();
        oldRoot = files->getAssetRoot();
        files->setAssetRoot(std::string(FIZZLARK_SOURCE_DIR) + "/assets");
        sink = engine::log::addSink([this](engine::LogLevel level, const std::string& l) {
            if (level >= engine::LogLevel::Warn) {
                complaints.push_back(l);
            }
        });
    }
    void TearDown() override {
        engine::log::removeSink(sink);
        files->setAssetRoot(oldRoot);
    }
    std::string filePath(const std::string& name) const {
        return std::string(FIZZLARK_SOURCE_DIR) + "/assets/level/" + name + ".txt";
    }

    engine::FileUtils* files = nullptr;
    std::string oldRoot;
    int sink = 0;
    std::vector<std::string> complaints;
};

} // namespace

TEST_F(Campaign, EveryLevelParsesCleanlyAndChainsToTheNext) {
    for (int s = 1; s <= kStages; ++s) {
        for (int l = 1; l <= kLevelsPerStage; ++l) {
            const std::string name = levelName(s, l);
            SCOPED_TRACE(name);
            complaints.clear();
            auto p = GameLevelProfile::createWithFileName("QuestMode" + name);
            ASSERT_TRUE(p);
            EXPECT_TRUE(complaints.empty()) << complaints.front();

            std::vector<std::string> lines = readLines(filePath("QuestMode" + name));
            EXPECT_EQ(rawValue(lines, "Level="), name);
            // After a stage's tenth level comes the next stage's first; the next button of the very last
            // level leaves the player on it.
            std::string next = l < kLevelsPerStage ? levelName(s, l + 1)
                               : s < kStages       ? levelName(s + 1, 1)
                                                   : name;
            EXPECT_EQ(rawValue(lines, "NextLevel="), next);

            EXPECT_EQ(p->getMode(), 0);
            ASSERT_TRUE(p->getTarget() == 0 || p->getTarget() == 1) << p->getTarget();
            if (p->getTarget() == 1) {
                EXPECT_GT(p->getTargetCondition(), 0);
                EXPECT_LE(p->getTargetCondition(), p->getScoreScale2()) << "a score target past two stars";
            }
            EXPECT_GT(p->getScoreScale1(), 0);
            EXPECT_LT(p->getScoreScale1(), p->getScoreScale2());
            EXPECT_LT(p->getScoreScale2(), p->getScoreScale3());

            EXPECT_GE(p->getRemainBubbleCount(), 10);
            for (int t : p->getShootBubbles()) {
                EXPECT_TRUE((t >= 0 && t <= 7) || t == 103) << "the cannon can't load type " << t;
            }
            for (auto [slot, type] : p->getPowerScaleStart()) {
                EXPECT_TRUE(slot >= 0 && slot < 6 && type >= 1 && type <= 3) << slot << "=" << type;
            }
            for (auto [power, step] : p->getPowerScaleSequence()) {
                EXPECT_TRUE(power > 0 && step >= 1 && step <= 3) << power << "=" << step;
            }
            EXPECT_FALSE(p->getFirstTimeAward().empty());
            for (auto [item, count] : p->getFirstTimeAward()) {
                EXPECT_TRUE(item >= 1 && item <= 9 && count >= 1) << item << "=" << count;
            }
            EXPECT_GT(p->getAwardRepeatFactor1(), 0.0f);
            for (const auto& guide : p->getGuides()) {
                EXPECT_FALSE(guide->getAllContent().empty());
            }
        }
    }
}

TEST_F(Campaign, EveryGroupFitsTheFieldAndHoldsOnlyKnownBubbles) {
    for (int s = 1; s <= kStages; ++s) {
        for (int l = 1; l <= kLevelsPerStage; ++l) {
            const std::string name = levelName(s, l);
            SCOPED_TRACE(name);
            std::vector<std::string> lines = readLines(filePath("QuestMode" + name));
            auto groups = rawGroups(lines);
            ASSERT_FALSE(groups.empty());
            EXPECT_EQ(rawValue(lines, "TotalGroup="), std::to_string(groups.size()));
            for (const auto& g : groups) {
                EXPECT_GE(g->getCol(), kTopRowHold);
                EXPECT_LE(g->getCol(), kFieldColumns);
                EXPECT_GE(g->getRow(), 1);
                EXPECT_LE(g->getRow(), kMaxSaneRows);
                if (g->getRandomMode() != 0) {
                    EXPECT_TRUE(g->getRandomTypeCount() >= 2 && g->getRandomTypeCount() <= 6);
                }
                if (g->getRandomMode() == 2) {
                    EXPECT_TRUE(g->getRandomLayoutCoverage() > 0.5f && g->getRandomLayoutCoverage() <= 1.0f);
                }
                const auto cells = g->getBubbles();
                ASSERT_EQ(cells.size(), static_cast<size_t>(g->getRow() * g->getCol()));
                int topRow = 0;
                for (size_t i = 0; i < cells.size(); ++i) {
                    const int x = static_cast<int>(i) % g->getCol();
                    const int y = static_cast<int>(i) / g->getCol();
                    auto [type, shield] = cells[i];
                    EXPECT_TRUE(knownCellType(type)) << "type " << type << " at " << x << "," << y;
                    EXPECT_TRUE(type != BubbleGroupProfile::kRandomCellType || g->getRandomMode() != 0)
                        << "a random cell in a fixed layout at " << x << "," << y;
                    EXPECT_TRUE(shield >= 0 && shield <= 3) << "shield " << shield << " at " << x << "," << y;
                    EXPECT_TRUE(shield == 0 || type > 0) << "a shield on an empty cell at " << x << "," << y;
                    if (x == g->getCol() - 1 && isShiftedRow(*g, y)) {
                        EXPECT_EQ(type, 0) << "off the field's edge at " << x << "," << y;
                    }
                    topRow += (y == 0 && type > 0) ? 1 : 0;
                }
                // Fewer and the first shot would drop the whole grid.
                EXPECT_GE(topRow, kTopRowHold + 2);
            }
        }
    }
}

TEST_F(Campaign, EachStagePreviewShowsItsTenLevelsAsTheyOpen) {
    for (int s = 1; s <= kStages; ++s) {
        SCOPED_TRACE("stage " + std::to_string(s));
        complaints.clear();
        auto previews = SelectLevelScreen::parseLevelPreviewProfile(s - 1);
        EXPECT_TRUE(complaints.empty()) << complaints.front();
        ASSERT_EQ(previews.size(), static_cast<size_t>(kLevelsPerStage));
        for (int l = 1; l <= kLevelsPerStage; ++l) {
            const std::string name = levelName(s, l);
            SCOPED_TRACE(name);
            auto level = rawGroups(readLines(filePath("QuestMode" + name)));
            ASSERT_FALSE(level.empty());
            const BubbleGroupProfile& want = *level.front();
            const BubbleGroupProfile& tile = *previews[l - 1];
            // The tile shows the level's top rows, as many as fit above its score bar.
            ASSERT_EQ(tile.getRow(), std::min(want.getRow(), kPreviewRows));
            ASSERT_EQ(tile.getCol(), want.getCol());
            EXPECT_EQ(tile.isFirstLineHalfAlign(), want.isFirstLineHalfAlign());
            const auto a = tile.getBubbles();
            const auto b = want.getBubbles();
            for (size_t i = 0; i < a.size(); ++i) {
                const bool random = b[i].first == BubbleGroupProfile::kRandomCellType;
                if (!random) {
                    EXPECT_EQ(a[i], b[i]) << "cell " << i;
                } else if (want.getRandomMode() == 2) {
                    // A random layout may leave the cell open.
                    EXPECT_TRUE(a[i].first >= 0 && a[i].first <= 6) << "cell " << i;
                } else {
                    EXPECT_TRUE(a[i].first >= 1 && a[i].first <= 6) << "cell " << i;
                    EXPECT_EQ(a[i].second, b[i].second) << "cell " << i;
                }
            }
        }
    }
}

namespace {

// A special bubble of the campaign and the pictures a lesson about it may show.
struct SpecialKind {
    const char* name;
    bool (*in)(int type, int shield);
    std::vector<std::string> icons;
};

// Every sprite frame the art manifest lists ("frame NAME", and "seq PREFIX N" for PREFIX_01 .. PREFIX_N).
std::set<std::string> manifestFrames() {
    std::set<std::string> names;
    std::ifstream in(std::string(FIZZLARK_SOURCE_DIR) + "/assets/art/manifest.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind, name;
        int count = 0;
        words >> kind >> name;
        if (kind == "frame") {
            names.insert(name);
        } else if (kind == "seq" && words >> count) {
            for (int i = 1; i <= count; ++i) {
                names.insert(name + (i < 10 ? "_0" : "_") + std::to_string(i));
            }
        }
    }
    return names;
}

// The icons the level's start lessons show (a lesson shown when the level starts, before any shot).
std::set<std::string> startLessonIcons(const GameLevelProfile& p) {
    std::set<std::string> icons;
    for (const auto& guide : p.getGuides()) {
        if (guide->getConditionType() != 1) {
            continue;
        }
        for (int i = 0; i < guide->getContentCount(); ++i) {
            icons.insert(guide->getContent(i)->getInfoIconName());
        }
    }
    return icons;
}

} // namespace

TEST_F(Campaign, EveryLessonIconIsAPictureTheGameShips) {
    const std::set<std::string> frames = manifestFrames();
    ASSERT_FALSE(frames.empty());
    for (int s = 1; s <= kStages; ++s) {
        for (int l = 1; l <= kLevelsPerStage; ++l) {
            SCOPED_TRACE(levelName(s, l));
            auto p = GameLevelProfile::createWithFileName("QuestMode" + levelName(s, l));
            ASSERT_TRUE(p);
            for (const auto& guide : p->getGuides()) {
                for (int i = 0; i < guide->getContentCount(); ++i) {
                    const std::string& icon = guide->getContent(i)->getInfoIconName();
                    EXPECT_TRUE(icon.empty() || frames.count(icon)) << "no picture named " << icon;
                }
            }
        }
    }
}

// A player meets each special bubble with a lesson about it at the start of the level where it first shows
// up, and meets it again within the next two levels, while the lesson is fresh.
TEST_F(Campaign, EachSpecialBubbleIsTaughtWhereItFirstAppearsAndComesBackSoon) {
    const std::vector<SpecialKind> kinds = {
        {"stone", [](int t, int) { return t == BubbleType::Stone; }, {"bubble_stone"}},
        {"thunder", [](int t, int) { return t == BubbleType::Thunder; }, {"bubble_thunder"}},
        {"curse", [](int t, int) { return t == BubbleType::Curse; }, {"bubble_curse"}},
        {"bomb", [](int t, int) { return t == BubbleType::Bomb; }, {"bubble_bomb"}},
        {"rainbow", [](int t, int) { return t == BubbleType::Rainbow; }, {"bubble_rainbow"}},
        {"power clear", [](int t, int) { return t == BubbleType::PowerClear; }, {"bubble_power_clear"}},
        {"gold or silver coin",
         [](int t, int) { return t == BubbleType::CoinGold || t == BubbleType::CoinSilver; },
         {"bubble_coin_gold_01", "bubble_coin_silver_01"}},
        {"diamond", [](int t, int) { return t == BubbleType::CoinDiamond; }, {"bubble_coin_diamond_01"}},
        {"pandora", [](int t, int) { return t == BubbleType::Pandora; }, {"bubble_pandora_01"}},
        {"chain thunder", [](int t, int) { return t == BubbleType::ChainThunder; }, {"bubble_thunder"}},
        {"shield", [](int, int shield) { return shield == 1; }, {"bubble_shield"}},
        {"double shield", [](int, int shield) { return shield >= 2; }, {"bubble_shield"}},
    };
    // What each level holds, in campaign order: its cells as written and the bubbles its cannon loads.
    std::vector<std::string> names;
    std::vector<std::vector<std::pair<int, int>>> contents;
    std::vector<std::set<std::string>> lessons;
    for (int s = 1; s <= kStages; ++s) {
        for (int l = 1; l <= kLevelsPerStage; ++l) {
            names.push_back(levelName(s, l));
            auto p = GameLevelProfile::createWithFileName("QuestMode" + names.back());
            ASSERT_TRUE(p);
            std::vector<std::pair<int, int>> cells;
            for (const auto& g : rawGroups(readLines(filePath("QuestMode" + names.back())))) {
                const auto b = g->getBubbles();
                cells.insert(cells.end(), b.begin(), b.end());
            }
            for (int t : p->getShootBubbles()) {
                cells.emplace_back(t, 0);
            }
            contents.push_back(cells);
            lessons.push_back(startLessonIcons(*p));
        }
    }
    const auto holds = [&](std::size_t level, const SpecialKind& k) {
        return std::any_of(contents[level].begin(), contents[level].end(), [&](const std::pair<int, int>& c) {
            return c.first > 0 && k.in(c.first, c.second);
        });
    };
    for (const SpecialKind& k : kinds) {
        SCOPED_TRACE(k.name);
        std::size_t first = 0;
        while (first < contents.size() && !holds(first, k)) {
            ++first;
        }
        ASSERT_LT(first, contents.size()) << "never appears";
        EXPECT_TRUE(std::any_of(k.icons.begin(), k.icons.end(),
                                [&](const std::string& icon) { return lessons[first].count(icon) > 0; }))
            << names[first] << " brings it in without a lesson showing it";
        const bool again = (first + 1 < contents.size() && holds(first + 1, k)) ||
                           (first + 2 < contents.size() && holds(first + 2, k));
        EXPECT_TRUE(again) << "after " << names[first] << " it is gone for more than two levels";
    }
}

namespace {

// The cells of one group as a grid of (type, shield), rows from the top.
struct Cells {
    int rows = 0, cols = 0;
    bool halfAlign = false;
    std::vector<std::pair<int, int>> cells;
    int type(int x, int y) const { return cells[static_cast<std::size_t>(y * cols + x)].first; }
    bool shifted(int y) const { return halfAlign ? y % 2 == 0 : y % 2 == 1; }
    // The six cells touching (x, y): a shifted row sits half a cell to the right of its neighbours.
    std::vector<std::pair<int, int>> neighbours(int x, int y) const {
        std::vector<std::pair<int, int>> n = {{x - 1, y}, {x + 1, y}};
        const int left = shifted(y) ? x : x - 1;
        for (int yy : {y - 1, y + 1}) {
            n.emplace_back(left, yy);
            n.emplace_back(left + 1, yy);
        }
        std::vector<std::pair<int, int>> inside;
        for (auto [a, b] : n) {
            if (a >= 0 && a < cols && b >= 0 && b < rows) {
                inside.emplace_back(a, b);
            }
        }
        return inside;
    }
};

Cells cellsOf(const BubbleGroupProfile& g) {
    return Cells{g.getRow(), g.getCol(), g.isFirstLineHalfAlign(), g.getBubbles()};
}

bool isColour(int t) {
    return t >= 1 && t <= 6;
}

// Each group of touching bubbles of one colour: how many top-row cells it holds and the lowest row it
// reaches.
std::vector<std::pair<int, int>> colourGroupsOnTheTopRow(const Cells& c) {
    std::vector<std::pair<int, int>> found;
    std::vector<bool> seen(c.cells.size(), false);
    for (int y = 0; y < c.rows; ++y) {
        for (int x = 0; x < c.cols; ++x) {
            const int colour = c.type(x, y);
            if (!isColour(colour) || seen[static_cast<std::size_t>(y * c.cols + x)]) {
                continue;
            }
            int top = 0, lowest = 0;
            std::vector<std::pair<int, int>> todo = {{x, y}};
            seen[static_cast<std::size_t>(y * c.cols + x)] = true;
            while (!todo.empty()) {
                auto [a, b] = todo.back();
                todo.pop_back();
                top += b == 0 ? 1 : 0;
                lowest = std::max(lowest, b);
                for (auto [p, q] : c.neighbours(a, b)) {
                    const std::size_t i = static_cast<std::size_t>(q * c.cols + p);
                    if (!seen[i] && c.type(p, q) == colour) {
                        seen[i] = true;
                        todo.emplace_back(p, q);
                    }
                }
            }
            if (top > 0) {
                found.emplace_back(top, lowest);
            }
        }
    }
    return found;
}

// Rows of the grid on screen at a level's opening on a 16:9 phone; a taller grid starts with its top
// rows above the screen and scrolls them in as it empties.
constexpr int kRowsInView = 10;
// The star meter stands over the first column of these rows.
constexpr int kRowsUnderTheStarMeter[] = {0, 2, 4};

} // namespace

// From 1-3 on a picture hangs from its top row by holds of several colours, in ones and twos, so no one or
// two matches bring it all down at once: the player has to work the picture loose. On a grid taller than
// the screen the holds touch nothing below the top rows, so nothing decides the level before its top row
// has come into view.
TEST_F(Campaign, EveryPictureHangsFromSeveralHoldsOutOfReachOfOneMatch) {
    for (int s = 1; s <= kStages; ++s) {
        for (int l = 1; l <= kLevelsPerStage; ++l) {
            const std::string name = levelName(s, l);
            SCOPED_TRACE(name);
            auto groups = rawGroups(readLines(filePath("QuestMode" + name)));
            ASSERT_FALSE(groups.empty());
            const Cells c = cellsOf(*groups.front());
            for (int y : kRowsUnderTheStarMeter) {
                if (y < c.rows) {
                    EXPECT_EQ(c.type(0, y), 0) << "a bubble under the star meter in row " << y;
                }
            }
            if (s == 1 && l < 3) {
                continue; // the first lessons: one match, one picture down
            }
            int holds = 0;
            for (int x = 0; x < c.cols; ++x) {
                const auto [type, shield] = c.cells[static_cast<std::size_t>(x)];
                holds += type > 0 ? 1 : 0;
                EXPECT_TRUE(type == 0 || (isColour(type) && shield == 0))
                    << "a special or shielded hold at " << x << ": one shot could take the whole row";
            }
            int largest = 0;
            for (auto [top, lowest] : colourGroupsOnTheTopRow(c)) {
                largest = std::max(largest, top);
                if (c.rows > kRowsInView) {
                    EXPECT_LT(lowest, c.rows - kRowsInView) << "a hold reachable before the top row shows";
                }
            }
            EXPECT_GE(holds - 2 * largest, kTopRowHold) << "two matches drop the whole picture";
        }
    }
}

// What the first wins give is what the shop promises, and something the player can use: the drum once
// (from 1-1, as its shop card says), the refraction aim from 1-2 (its card says so too), the super aim
// somewhere in the campaign, and never a revival item, which only lives within one level.
TEST_F(Campaign, FirstWinsGiveWhatTheShopPromisesAndNothingUnusable) {
    std::vector<std::vector<std::string>> givers(10);
    for (int s = 1; s <= kStages; ++s) {
        for (int l = 1; l <= kLevelsPerStage; ++l) {
            auto p = GameLevelProfile::createWithFileName("QuestMode" + levelName(s, l));
            ASSERT_TRUE(p);
            for (auto [item, count] : p->getFirstTimeAward()) {
                if (std::lround(count * p->getAwardRepeatFactor1()) >= 1 && item >= 1 && item <= 9) {
                    givers[static_cast<std::size_t>(item)].push_back(levelName(s, l));
                }
            }
        }
    }
    EXPECT_EQ(givers[1], std::vector<std::string>{"1-1"}) << "the drum";
    ASSERT_FALSE(givers[8].empty());
    EXPECT_EQ(givers[8].front(), "1-2") << "the refraction aim";
    EXPECT_FALSE(givers[9].empty()) << "the super aim";
    EXPECT_FALSE(givers[7].empty()) << "the capsule";
    for (int consumable : {2, 3, 4}) {
        EXPECT_FALSE(givers[static_cast<std::size_t>(consumable)].empty()) << "item " << consumable;
    }
    EXPECT_TRUE(givers[5].empty()) << "a revival item that no level can keep";
    EXPECT_TRUE(givers[6].empty()) << "a revival item that no level can keep";
}

// A drum lesson needs a drum to show: one the level keeps away at the moment the lesson waits for never
// shows (1-1's never did).
TEST_F(Campaign, EveryDrumLessonCanShow) {
    for (int s = 1; s <= kStages; ++s) {
        for (int l = 1; l <= kLevelsPerStage; ++l) {
            SCOPED_TRACE(levelName(s, l));
            auto p = GameLevelProfile::createWithFileName("QuestMode" + levelName(s, l));
            ASSERT_TRUE(p);
            for (const auto& guide : p->getGuides()) {
                if (guide->getConditionType() != 4) {
                    continue;
                }
                // The event's parameter: 1 at the all-clear, 0 in play; a lesson with 0 answers both.
                const int param = guide->getConditionParam();
                const bool atClear = (param == 1 || param == 0) && !p->isGuideOptionDisabled(1);
                const bool inPlay = param == 0 && !p->isGuideOptionDisabled(2);
                EXPECT_TRUE(atClear || inPlay) << "a drum lesson for a drum that never comes";
            }
        }
    }
}
