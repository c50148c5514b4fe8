// Level files: key rules, shot queue, group slots, guide matching and what a broken file may not do.
#include "level/GameLevelProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "support/TestWorld.h"

using Pairs = std::vector<std::pair<int, int>>;

namespace {

engine::RefPtr<GameLevelProfile> parse(const std::string& text) {
    return GameLevelProfile::createWithContent(text);
}

// One group section of a single row holding `id` in its first cell, so a test can tell groups apart.
std::string groupSection(int id) {
    return "GroupID=" + std::to_string(id) + "\nGroupRow=1\nGroupCol=2\nGroupBubbles=\n" +
           std::to_string(id) + " 0\n";
}

} // namespace

TEST(GameLevelProfile, CommentsLeadingSpacesAndTabs) {
    EXPECT_EQ(parse("// a level\nMode=2\n")->getMode(), 2);
    EXPECT_EQ(parse("// a level\n   Mode=2\n")->getMode(), 2);
    EXPECT_EQ(parse("// a level\n\tMode=2\n")->getMode(), 0);
    // "//" behind spaces is no comment, but matches no key either.
    EXPECT_EQ(parse("  //Mode=2\n")->getMode(), 0);
    // Repeated single keys overwrite; an empty value leaves the field.
    EXPECT_EQ(parse("Mode=1\nMode=3\nMode=\n")->getMode(), 3);
    // Windows line ends: the number reader stops at the carriage return.
    EXPECT_EQ(parse("Mode=2\r\nTarget=1|3000\r\n")->getTargetCondition(), 3000);
}

TEST(GameLevelProfile, TargetsScalesAndAwards) {
    auto p = parse("Target=0\n");
    EXPECT_EQ(p->getTarget(), 0);
    EXPECT_EQ(p->getTargetCondition(), 0);
    p = parse("Target=1|3000\nScoreScale=1000|2000|3000\nCompleteAwardRepeat=1|0.5\n"
              "CompleteAwardFirstTime=3=2|junk|7=1\n");
    EXPECT_EQ(p->getTarget(), 1);
    EXPECT_EQ(p->getTargetCondition(), 3000);
    EXPECT_FLOAT_EQ(p->getAwardRepeatFactor1(), 1.0f);
    EXPECT_FLOAT_EQ(p->getAwardRepeatFactor2(), 0.5f);
    EXPECT_EQ(p->getFirstTimeAward(), (Pairs{{3, 2}, {7, 1}}));
    struct {
        int score, rank;
    } ranks[] = {{999, 0}, {1000, 1}, {1999, 1}, {2000, 2}, {2999, 2}, {3000, 3}, {-5, 0}};
    for (auto c : ranks) {
        EXPECT_EQ(p->scoreToRank(c.score), c.rank) << c.score;
    }
    // Too few fields are read as far as they go.
    p = parse("ScoreScale=10\nCompleteAwardRepeat=2\n");
    EXPECT_EQ(p->getScoreScale1(), 10);
    EXPECT_EQ(p->getScoreScale2(), 0);
    EXPECT_FLOAT_EQ(p->getAwardRepeatFactor1(), 2.0f);
}

TEST(GameLevelProfile, PowerScalePairs) {
    auto p = parse("PowerScaleStart=0=1|2=3\nPowerScaleSequence=15=2|30=3\n");
    EXPECT_EQ(p->getPowerScaleStart(), (Pairs{{0, 1}, {2, 3}}));
    // The sequence key loses its last character before it is read.
    EXPECT_EQ(p->getPowerScaleSequence(), (Pairs{{1, 2}, {3, 3}}));
    // Repeated list keys append; a key with nothing before "=" reads as 0.
    p = parse("PowerScaleSequence=105=1\nPowerScaleSequence==2|x\n");
    EXPECT_EQ(p->getPowerScaleSequence(), (Pairs{{10, 1}, {0, 2}}));
}

TEST(GameLevelProfile, ShotQueue) {
    auto p = parse("ShootBubbleCount=5\nShootBubbleOrder=1 2 0 3 4 4 4\n");
    EXPECT_EQ(p->getShootBubbles(), (std::vector<int>{1, 2, 0, 3, 4}));
    EXPECT_EQ(p->getRemainBubbleCount(), 5);
    EXPECT_EQ(p->getCurShootBubble(), 1);
    EXPECT_EQ(p->getNextShootBubble(), 2);
    for (int i = 0; i < 5; ++i) {
        p->advanceShootBubble();
    }
    EXPECT_EQ(p->getRemainBubbleCount(), 0);
    EXPECT_EQ(p->getCurShootBubble(), -1);
    EXPECT_EQ(p->getNextShootBubble(), -1);
    p->advanceShootBubble();
    EXPECT_EQ(p->getRemainBubbleCount(), -1);
    p->addExtraShootBubble(10);
    EXPECT_EQ(p->getRemainBubbleCount(), 9);

    // The order before the count changes nothing; two spaces give an empty field read as 0.
    EXPECT_EQ(parse("ShootBubbleOrder=1 2\nShootBubbleCount=3\n")->getShootBubbles(),
              (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(parse("ShootBubbleCount=3\nShootBubbleOrder=5  6\n")->getShootBubbles(),
              (std::vector<int>{5, 0, 6}));
}

TEST(GameLevelProfile, HugeCountsAreBounded) {
    auto p =
        parse("ShootBubbleCount=2000000000\nShootBubbleCount=-4\nTotalGroup=999999999\n" + groupSection(1));
    EXPECT_EQ(p->getRemainBubbleCount(), GameLevelProfile::kMaxShootBubbles);
    EXPECT_EQ(p->getGroupCount(), 1);
    p->addExtraShootBubble(20);
    EXPECT_EQ(p->getRemainBubbleCount(), GameLevelProfile::kMaxShootBubbles);
}

TEST(GameLevelProfile, GroupSlotsTakeEveryOrder) {
    const std::string text = "TotalGroup=3\n" + groupSection(1) + groupSection(2) + groupSection(3);
    std::set<std::vector<int>> orders;
    srand48(11);
    for (int run = 0; run < 300; ++run) {
        auto p = parse(text);
        ASSERT_EQ(p->getGroupCount(), 3);
        std::vector<int> order;
        for (int i = 0; i < 3; ++i) {
            order.push_back(p->getCurGroup()->getBubbles()[0].first);
            p->advanceCurGroup();
        }
        orders.insert(order);
    }
    EXPECT_EQ(orders.size(), 6u);
}

TEST(GameLevelProfile, AdvancingPastTheLastGroupPicksARandomOne) {
    srand48(2);
    auto p = parse("TotalGroup=2\n" + groupSection(1) + groupSection(2));
    p->advanceCurGroup();
    std::set<int> picked;
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(p->advanceCurGroup());
        ASSERT_NE(p->getCurGroup(), nullptr);
        picked.insert(p->getCurGroupIdx());
    }
    EXPECT_EQ(picked, (std::set<int>{0, 1}));
    p->reset();
    EXPECT_EQ(p->getCurGroupIdx(), 0);
}

// The daily challenge's groups are its rounds, easiest first: they come in the file's order, and once all
// have been played the run goes on among the last three.
TEST(GameLevelProfile, TheDailyChallengeKeepsItsRoundsInOrderThenRepeatsItsHardest) {
    srand48(5);
    const std::string text =
        "Mode=1\nTotalGroup=4\n" + groupSection(1) + groupSection(2) + groupSection(3) + groupSection(4);
    for (int run = 0; run < 20; ++run) {
        auto p = parse(text);
        std::vector<int> order;
        for (int i = 0; i < 4; ++i) {
            order.push_back(p->getCurGroup()->getBubbles()[0].first);
            p->advanceCurGroup();
        }
        ASSERT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
        std::set<int> later;
        for (int i = 0; i < 60; ++i) {
            later.insert(p->getCurGroupIdx());
            p->advanceCurGroup();
        }
        EXPECT_EQ(later, (std::set<int>{1, 2, 3}));
    }
}

TEST(GameLevelProfile, GroupsBeyondOrShortOfTheDeclaredCount) {
    std::vector<std::string> lines;
    int sink = engine::log::addSink([&](engine::LogLevel, const std::string& l) { lines.push_back(l); });
    // More sections than slots: the extra one is skipped, not written out of bounds.
    auto p = parse("TotalGroup=1\n" + groupSection(1) + groupSection(2));
    EXPECT_EQ(p->getGroupCount(), 1);
    // Fewer sections than slots: no empty placeholder is ever handed out as a group.
    p = parse("TotalGroup=4\n" + groupSection(7));
    ASSERT_EQ(p->getGroupCount(), 1);
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(p->getCurGroup(), nullptr);
        p->advanceCurGroup();
    }
    // A section before TotalGroup has nowhere to go; no group at all gives no current group.
    p = parse(groupSection(1));
    EXPECT_EQ(p->getGroupCount(), 0);
    EXPECT_EQ(p->getCurGroup(), nullptr);
    p->advanceCurGroup();
    EXPECT_EQ(p->getCurGroup(), nullptr);
    engine::log::removeSink(sink);
    EXPECT_FALSE(lines.empty());
}

TEST(GameLevelProfile, FirstGroupIsRandomisedAtLoad) {
    srand48(4);
    auto p =
        parse("TotalGroup=1\nGroupID=1\nGroupRow=1\nGroupCol=3\nGroupRandomMode=1\nGroupRandomTypeCount=2\n"
              "GroupBubbles=\n999 999 999\n");
    for (auto [type, shield] : p->getCurGroup()->getBubbles()) {
        EXPECT_TRUE(type >= 1 && type <= 6);
    }
}

TEST(GameLevelProfile, GuidesAndDisabledOptions) {
    EXPECT_FALSE(parse("GuideDisableOption=3\n")->isGuideOptionDisabled(3));
    const std::string guides =
        "GuideDisableOption=3|5\n"
        "GuideID=1\nGuideCondition=2\nGuideContent=1\n0|a|0,0|null|0|0\n"
        "GuideID=2\nGuideCondition=2\nGuideConditionParam=4\nGuideContent=1\n0|b|0,0|null|0|0\n"
        "GuideID=3\nGuideCondition=2\nGuideConditionParam=0\nGuideContent=0\n";
    auto p = parse(guides);
    ASSERT_TRUE(p->hasGuide());
    EXPECT_TRUE(p->isGuideOptionDisabled(3));
    EXPECT_TRUE(p->isGuideOptionDisabled(5));
    EXPECT_FALSE(p->isGuideOptionDisabled(1));
    ASSERT_EQ(p->getGuides().size(), 3u);
    // Guide 1 has no parameter line: it answers only -1.
    EXPECT_EQ(p->findValidGuide(2, 4), p->getGuides()[1].get());
    EXPECT_EQ(p->findValidGuide(2, -1), p->getGuides()[0].get());
    EXPECT_EQ(p->findValidGuide(2, 9), p->getGuides()[2].get());
    EXPECT_EQ(p->findValidGuide(1, 0), nullptr);
    // Once shown, the same event finds the next match in file order, then none.
    EXPECT_EQ(p->triggerGuide(2, 4), p->getGuides()[1].get());
    EXPECT_EQ(p->triggerGuide(2, 4), p->getGuides()[2].get());
    EXPECT_EQ(p->triggerGuide(2, 4), nullptr);
    EXPECT_TRUE(p->getGuides()[1]->isTriggered());
}

TEST(GameLevelProfile, GroupInsideAGuideSectionIsNeverBuilt) {
    auto p = parse("TotalGroup=1\nGuideID=1\nGuideCondition=1\n" + groupSection(5) + "GuideContent=0\n");
    EXPECT_EQ(p->getGroupCount(), 0);
    ASSERT_EQ(p->getGuides().size(), 1u);
}

TEST(GameLevelProfile, ReadsLevelFilesAndReportsAMissingOne) {
    const std::filesystem::path root = testsupport::makeTempDir("level_files");
    std::filesystem::create_directories(root / "level");
    std::ofstream(root / "level" / "QuestMode1-1.txt")
        << "TotalGroup=1\nGroupID=1\nGroupRow=1\nGroupCol=2\nGroupBubbles=\n1 2\nMode=1\nTarget=1|500";
    // Settings alone, with no group to play: refused as if missing.
    std::ofstream(root / "level" / "QuestMode1-2.txt") << "Mode=0\nTarget=0\nShootBubbleCount=5\n";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string oldRoot = files->getAssetRoot();
    files->setAssetRoot(root.string());

    auto p = GameLevelProfile::createWithFileName("QuestMode1-1");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getMode(), 1);
    EXPECT_EQ(p->getTargetCondition(), 500); // last line without a line feed still counts

    std::vector<std::string> lines;
    int sink = engine::log::addSink([&](engine::LogLevel, const std::string& l) { lines.push_back(l); });
    EXPECT_FALSE(GameLevelProfile::createWithFileName("QuestMode9-9"));
    EXPECT_FALSE(GameLevelProfile::createWithFileName("../../etc/passwd"));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("level/QuestMode9-9.txt"), std::string::npos);
    lines.clear();
    EXPECT_FALSE(GameLevelProfile::createWithFileName("QuestMode1-2"));
    engine::log::removeSink(sink);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("level/QuestMode1-2.txt defines no bubble group") != std::string::npos;
    }));

    files->setAssetRoot(oldRoot);
    std::filesystem::remove_all(root);
}
