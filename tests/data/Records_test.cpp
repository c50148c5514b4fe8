// Level record and power item strings: round trips, other orders, and the strings that must be refused.
#include <gtest/gtest.h>

#include "data/GameLevelInfo.h"
#include "data/PowerItemInfo.h"

// Checks that level records and power items survive being packed into "key=value$$" strings and
// read back, and that incomplete or unsuitable strings are refused with an empty result. Level
// records need exactly nine recognised parts and items exactly three, in whatever order they come.
// The rest covers rules kept by the objects themselves: best values that only rise, what reset
// clears, and the item details looked up by type.
TEST(GameLevelInfo, PackAndUnpackRoundTrip) {
    // The three numbers are mode, main level and sub level, in the order the packed string shows
    // them.
    auto r = GameLevelInfo::create(0, 0, 2, "QuestMode1-3");
    r->setStatus(1);
    std::string packed = GameLevelInfo::packLevelInfoToString(r);
    EXPECT_EQ(packed, "mode=0$$mainLevel=0$$subLevel=2$$status=1$$bestScore=0$$rank=0$$bestRemoveCount=0$$"
                      "profile=QuestMode1-3$$levelCompleteCount=0$$");
    auto back = GameLevelInfo::unpackLevelInfoFromString(packed);
    ASSERT_TRUE(back);
    EXPECT_EQ(GameLevelInfo::packLevelInfoToString(back), packed);

    // The name holds a space, an '=' and non-ASCII text. Reading must split a part at its first
    // '=' only, or the name would be cut.
    auto full = GameLevelInfo::create(1, 3, 9, "档案 name=x");
    full->setStatus(2);
    full->setBestScore(12345);
    full->setBestRank(3);
    full->setBestRemoveCount(88);
    full->setLevelCompleteCount(4);
    auto again = GameLevelInfo::unpackLevelInfoFromString(GameLevelInfo::packLevelInfoToString(full));
    ASSERT_TRUE(again);
    // Comparing packed strings checks all nine fields at once.
    EXPECT_EQ(GameLevelInfo::packLevelInfoToString(again), GameLevelInfo::packLevelInfoToString(full));
}

TEST(GameLevelInfo, UnpackRules) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        // Another order, and no trailing separator.
        {"profile=P$$levelCompleteCount=1$$bestRemoveCount=2$$rank=3$$bestScore=4$$status=2$$subLevel=5$$"
         "mainLevel=1$$mode=0",
         true},
        // Unknown parts are skipped; empty parts too.
        {"mode=0$$$$junk=1$$mainLevel=0$$subLevel=0$$status=0$$bestScore=0$$rank=0$$bestRemoveCount=0$$"
         "profile=P$$levelCompleteCount=0$$",
         true},
        // Eight recognised parts.
        {"mode=0$$mainLevel=0$$subLevel=0$$status=0$$bestScore=0$$rank=0$$bestRemoveCount=0$$profile=P$$",
         false},
        // Ten: a repeated key counts each time.
        {"mode=0$$mode=0$$mainLevel=0$$subLevel=0$$status=0$$bestScore=0$$rank=0$$bestRemoveCount=0$$"
         "profile=P$$levelCompleteCount=0$$",
         false},
        {"", false},
        {"$$$$", false},
    };
    // The text is printed on failure, because the cases have no names of their own.
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<bool>(GameLevelInfo::unpackLevelInfoFromString(c.text)), c.ok) << c.text;
    }
    // Reads the reordered case again: its differing numbers show that values are matched by key
    // and not by position.
    auto r = GameLevelInfo::unpackLevelInfoFromString(cases[0].text);
    EXPECT_EQ(r->getMainLevel(), 1);
    EXPECT_EQ(r->getSubLevel(), 5);
    EXPECT_EQ(r->getBestRank(), 3);
    EXPECT_EQ(r->getProfile(), "P");
    // Negative best values go through their setters and read back as 0.
    r = GameLevelInfo::unpackLevelInfoFromString(
        "mode=0$$mainLevel=0$$subLevel=0$$status=1$$bestScore=-5$$"
        "rank=-1$$bestRemoveCount=-2$$profile=P$$levelCompleteCount=0$$");
    // Negative numbers do not make a record unreadable. The best values start at 0 and -5 is no
    // improvement, so 0 stays.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->getBestScore(), 0);
    EXPECT_EQ(r->getBestRank(), 0);
    EXPECT_EQ(r->getBestRemoveCount(), 0);
}

TEST(GameLevelInfo, BestValuesOnlyGrow) {
    auto r = GameLevelInfo::create(0, 0, 0, "P");
    // The setter returns true only when it raised the value, so a caller can tell a new best from
    // an ordinary result.
    EXPECT_TRUE(r->setBestScore(100));
    // Equalling the best is not a new best.
    EXPECT_FALSE(r->setBestScore(100));
    EXPECT_FALSE(r->setBestScore(50));
    EXPECT_EQ(r->getBestScore(), 100);
    EXPECT_TRUE(r->setBestRank(2));
    EXPECT_FALSE(r->setBestRank(1));
    r->setJustUnlockFlag(true);
    r->increaseLevelCompleteCount();
    // The setters cannot lower a best value, but reset puts them back to 0 and drops the unlock
    // flag set above.
    r->reset();
    EXPECT_EQ(r->getBestScore(), 0);
    EXPECT_EQ(r->getBestRank(), 0);
    EXPECT_FALSE(r->getAndClearJustUnlockFlag());
    EXPECT_EQ(r->getLevelCompleteCount(), 1); // reset keeps the win count
}

TEST(PowerItemInfo, StringsAndCatalogue) {
    auto bomb = PowerItemInfo::createFromCatalogue(3);
    bomb->setCount(4);
    std::string packed = PowerItemInfo::packLevelInfoToString(bomb);
    // Only type, status and count are stored. Name, description and icon come back from the
    // catalogue through the type.
    EXPECT_EQ(packed, "type=3$$status=0$$count=4$$");
    auto back = PowerItemInfo::unpackLevelInfoFromString(packed);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getType(), 3);
    EXPECT_EQ(back->getCount(), 4);
    EXPECT_EQ(back->getName(), "炸弹泡泡");
    EXPECT_EQ(back->getDesp(), "能炸掉周围的\n泡泡！");
    EXPECT_EQ(back->getIcon(), "bomb");
    EXPECT_TRUE(back->isConsumable());

    // Refused in turn: a type outside the catalogue, no status, a fourth part from a repeated
    // count, an empty string, and type 0.
    for (const char* bad : {"type=12$$status=0$$count=1$$", "type=3$$count=1$$",
                            "type=3$$status=0$$count=1$$count=2", "", "type=0$$status=0$$count=0$$"}) {
        EXPECT_FALSE(PowerItemInfo::unpackLevelInfoFromString(bad)) << bad;
    }
    // The order of the parts is free and the last separator may be left out.
    EXPECT_TRUE(PowerItemInfo::unpackLevelInfoFromString("count=1$$type=9$$status=0"));

    struct Entry {
        int type;
        const char* icon;
        bool consumable;
    } entries[] = {{1, "drum", false},    {2, "rainbow", true},     {3, "bomb", true},
                   {4, "aim", true},      {5, "extra", true},       {6, "bless", true},
                   {7, "capsule", false}, {8, "advanceaim", false}, {9, "superaim", false}};
    // Pins the whole catalogue, so a changed icon or a type moved between consumable and lasting
    // shows up here.
    for (const Entry& e : entries) {
        auto item = PowerItemInfo::createFromCatalogue(e.type);
        ASSERT_TRUE(item) << e.type;
        EXPECT_EQ(item->getIcon(), e.icon);
        EXPECT_EQ(item->isConsumable(), e.consumable);
        EXPECT_FALSE(item->getName().empty());
    }
    // Types end at 9, and the next number gives an empty pointer that callers have to check.
    EXPECT_FALSE(PowerItemInfo::createFromCatalogue(10));

    auto aim = PowerItemInfo::createFromCatalogue(4);
    aim->setCount(2);
    aim->setFreeCount(3);
    // Stocked and free items are counted apart and added here: 2 + 3 = 5.
    EXPECT_EQ(aim->getTotalCount(), 5);
    aim->setStatus(1);
    // Clears the stocked count and the status together.
    aim->reset();
    EXPECT_EQ(aim->getCount(), 0);
    EXPECT_EQ(aim->getStatus(), 0);
}
