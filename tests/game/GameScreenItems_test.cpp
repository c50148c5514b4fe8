// Power items used in play: what each does to the cannon, the shots and the grid, and how the stock is
// charged.
#include "GameScreenTestFixture.h"

#include "engine/base/Log.h"
#include "game/GameUIPowerItemPanel.h"
#include "playfield/BubbleType.h"
#include "playfield/ShootPath.h"
#include "popups/PopupShop.h"
#include "popups/PopupShopItem.h"

#include <algorithm>
#include <vector>

namespace {

// Row 0 holds eleven bubbles in same-colour pairs and row 1 is empty, so a shot has room to land;
// the loaded colour is not fixed by the level text, which is why tests read it from the cannon.
const char* const kRows = "1 1 2 2 3 3 4 4 5 5 6\n0 0 0 0 0 0 0 0 0 0 0\n";
// A curse bubble in the second row, to see the bless item at work.
const char* const kCurseRows = "1 1 2 2 3 3 4 4 5 5 6\n0 102 0 0 0 0 0 0 0 0 0\n";
// A guide that never shows, so the level can turn its item counting off (option 5).
const char* const kUnlimited =
    "GuideDisableOption=5\nGuideID=1\nGuideCondition=2\nGuideConditionParam=99\nGuideContent=0\n";

// Packs an item type into the menu command that uses it, so type 3 becomes 0x303. The screen
// answers 1 when the use is accepted and 0 when it is refused.
int itemCommand(int type) {
    return 0x300 | type;
}

} // namespace

// Adds a log capture and stock helpers to the play screen fixture. Stock has to be set before the
// level is built where a test checks what the start of play does with it.
class GameScreenItemsTest : public GameScreenTest {
protected:
    // The base set-up runs first because the stock helpers need its game data. Clearing types 1 to
    // 9 also clears their free uses, since setStock defaults those to 0.
    void SetUp() override {
        GameScreenTest::SetUp();
        // The callback holds this fixture's address and appends to logs, so it must be
        // unregistered before the fixture is destroyed.
        sink =
            engine::log::addSink([this](engine::LogLevel, const std::string& line) { logs.push_back(line); });
        // The test world starts from an empty stock; each test gives what it needs.
        for (int t = 1; t <= 9; ++t) {
            setStock(t, 0);
        }
    }

    void TearDown() override {
        engine::log::removeSink(sink);
        GameScreenTest::TearDown();
    }

    static PowerItemInfo* item(int type) { return GameData::instance()->getPowerItemInfo(type); }
    // Changes the live item record and then saves it, so memory and storage agree on the owned
    // count. A type without a record is skipped silently.
    static void setStock(int type, int count, int free = 0) {
        if (PowerItemInfo* info = item(type)) {
            info->setCount(count);
            info->setFreeCount(free);
            GameData::instance()->savePowerItemInfo(info);
        }
    }
    // Matches a whole log line, not a part of one, so the expected text must be exact.
    bool logged(const std::string& text) const {
        return std::find(logs.begin(), logs.end(), text) != logs.end();
    }
    // The stored stock as the next start would read it.
    int storedCount(int type) {
        // Unpacks the saved string under a key such as PowerItem4 instead of asking the live
        // record, so a use that was charged but not saved would show up. A string that does not
        // unpack gives -1, which stays distinct from a saved count of 0.
        auto info =
            PowerItemInfo::unpackLevelInfoFromString(host.getString("PowerItem" + std::to_string(type), ""));
        return info ? info->getCount() : -1;
    }
    // Fires the cannon's shot upwards and lets it land and the cannon reload.
    void shootAndSettle() {
        // A failed ASSERT here leaves this helper but not the test that called it, so later
        // failures in the same test may follow from this one.
        ASSERT_TRUE(screen->getCannon()->isEnable());
        ASSERT_EQ(screen->onMenuCommand(202), 1);
        // Three seconds of game time cover the flight, the landing and the reload; a shorter wait
        // could leave the cannon disabled for the next call.
        world->advance(3.0);
    }

    std::vector<std::string> logs;
    int sink = 0;
};

TEST_F(GameScreenItemsTest, BombThenRainbowLeavesRainbowLoadedAndBothEarlierShotsQueued) {
    setStock(2, 2);
    setStock(3, 1);
    buildAndPlay(makeLevel(kRows));
    Cannon* cannon = screen->getCannon();
    const int loaded = cannon->getShootBubble();
    ASSERT_GT(loaded, 0);

    EXPECT_EQ(screen->onMenuCommand(itemCommand(3)), 1);
    EXPECT_EQ(cannon->getShootBubble(), BubbleType::Bomb);
    // The second item displaces the bomb just loaded, which goes in front of the first displaced
    // shot. With L as the original shot the queue starts with L after the bomb, then with bomb, L
    // after the rainbow.
    EXPECT_EQ(screen->onMenuCommand(itemCommand(2)), 1);
    EXPECT_EQ(cannon->getShootBubble(), BubbleType::Rainbow);

    // Held by reference, so the checks after the shot see the queue as it is then and not a copy
    // from before it.
    const auto& queue = screen->getNextBubble()->getQueue();
    ASSERT_GE(queue.size(), 2u);
    EXPECT_EQ(queue[0], BubbleType::Bomb);
    EXPECT_EQ(queue[1], loaded);
    EXPECT_EQ(item(2)->getCount(), 1);
    EXPECT_EQ(item(3)->getCount(), 0);
    EXPECT_EQ(storedCount(2), 1) << "each owned use is saved";
    EXPECT_EQ(storedCount(3), 0);

    // The bomb comes back first; the shot given up before it waits behind it.
    shootAndSettle();
    EXPECT_EQ(cannon->getShootBubble(), BubbleType::Bomb);
    ASSERT_FALSE(queue.empty());
    // The bomb has moved from the queue into the cannon; finding it still in front would mean it
    // had been duplicated.
    EXPECT_NE(queue[0], BubbleType::Bomb);
}

TEST_F(GameScreenItemsTest, BombOnTheLastShotKeepsTheGivenUpShotAsTheFinalOne) {
    setStock(3, 1);
    // The last argument is the number of shots, here 1. The bomb must not take the place of that
    // single shot, so two bubbles leave the cannon in the end: the bomb and then the original.
    buildAndPlay(makeLevel(kRows, "", 0, 0, 1));
    ASSERT_EQ(screen->getProfile()->getRemainBubbleCount(), 1);
    const int loaded = screen->getCannon()->getShootBubble();
    EXPECT_EQ(screen->onMenuCommand(itemCommand(3)), 1);
    shootAndSettle();
    EXPECT_EQ(screen->getCannon()->getShootBubble(), loaded) << "the given-up shot is fired after the bomb";
    EXPECT_TRUE(screen->getNextBubble()->isEmpty()) << "nothing new is drawn after the last shot";
}

TEST_F(GameScreenItemsTest, AimSpendsFreeUsesFirstAndIsRefusedTwiceBeforeAShot) {
    // The super aim gives three free aims for the level.
    setStock(9, 1);
    setStock(4, 2);
    buildAndPlay(makeLevel(kRows));
    // Item 4 was given two owned uses and no free ones, so these three come from owning item 9
    // when play starts.
    ASSERT_EQ(item(4)->getFreeCount(), 3);
    Cannon* cannon = screen->getCannon();
    GameUIPowerItemPanel* panel = screen->getUILayer()->getPowerItemPannel();

    EXPECT_EQ(screen->onMenuCommand(itemCommand(4)), 1);
    EXPECT_TRUE(cannon->isSuperAimEnable());
    EXPECT_FALSE(cannon->isAimLineShown()) << "the full path replaces the short line";
    EXPECT_EQ(screen->onMenuCommand(itemCommand(4)), 0) << "already on for this shot";
    EXPECT_EQ(item(4)->getFreeCount(), 2) << "the refused use charges nothing";

    // The first use left two free aims, and each round fires the aimed shot before asking again,
    // because a second aim on the same shot is refused. Free uses go from 2 to 0 while the owned
    // count stays at 2.
    for (int i = 0; i < 2; ++i) {
        shootAndSettle();
        EXPECT_FALSE(cannon->isSuperAimEnable()) << "super aim lasts one shot";
        EXPECT_EQ(screen->onMenuCommand(itemCommand(4)), 1);
    }
    EXPECT_EQ(item(4)->getFreeCount(), 0);
    EXPECT_EQ(item(4)->getCount(), 2) << "three uses spent the three free ones";
    EXPECT_EQ(storedCount(4), 2) << "free uses are never stored";

    shootAndSettle();
    // With the free uses gone, the fourth aim is the first to be charged to the owned stock, which
    // drops from 2 to 1 and is saved.
    EXPECT_EQ(screen->onMenuCommand(itemCommand(4)), 1);
    EXPECT_EQ(item(4)->getCount(), 1);
    EXPECT_EQ(storedCount(4), 1);
    ASSERT_NE(panel, nullptr);
    // The panel is addressed by slot and not by item type, and a negative slot means the type is
    // not on it, so the index is checked before the label is read.
    const int slot = panel->getItemIdxByType(4);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(panel->getCountLabel(slot)->getString(), "1");
}

TEST_F(GameScreenItemsTest, AnItemWithNothingLeftIsRefusedAndClosesThePanel) {
    buildAndPlay(makeLevel(kRows));
    const int loaded = screen->getCannon()->getShootBubble();
    // Command 204 opens the item panel, so that the refusal below has something to close.
    screen->onMenuCommand(204);
    ASSERT_TRUE(screen->getUILayer()->getPowerItemPannel()->isShown());
    EXPECT_EQ(screen->onMenuCommand(itemCommand(2)), 0);
    EXPECT_TRUE(logged("Power Item is not enough!"));
    EXPECT_FALSE(screen->getUILayer()->getPowerItemPannel()->isShown());
    EXPECT_EQ(screen->getCannon()->getShootBubble(), loaded);
}

// An item of the panel with nothing left ("+" on its badge) tells how to get it: the shop opens on its
// card. Not while a shot is being resolved, and an item still owned is simply used.
TEST_F(GameScreenItemsTest, APlusItemOpensTheShopOnItsCard) {
    buildAndPlay(makeLevel(kRows));
    screen->onMenuCommand(204);
    EXPECT_EQ(screen->onMenuCommand(itemCommand(3)), 0);
    // The popup is looked up by its tag on the scene, and the cast gives null if it is absent or
    // of another type.
    auto* shop = dynamic_cast<PopupShop*>(scene->getChildByTag(KGameTagPopupShop));
    ASSERT_NE(shop, nullptr);
    world->advance(0.6);
    EXPECT_TRUE(shop->isVisible());
    for (const auto& card : shop->getItems()) {
        if (card->getInfo()->getType() == 3) {
            EXPECT_TRUE(card->isVisible());
            EXPECT_NE(card->getEarnLabel(), nullptr);
        }
    }
    EXPECT_EQ(screen->onMenuCommand(itemCommand(3)), 0);
    EXPECT_EQ(shop, scene->getChildByTag(KGameTagPopupShop)) << "one shop at a time";
    shop->dismiss();
    // Dismissing does not have to remove the popup at once, so a little time passes before the
    // scene is checked.
    world->advance(0.1);
    ASSERT_EQ(scene->getChildByTag(KGameTagPopupShop), nullptr);

    ASSERT_TRUE(screen->onMenuCommand(202)); // a shot in the air: the cannon waits for it
    EXPECT_EQ(screen->onMenuCommand(itemCommand(3)), 0);
    EXPECT_EQ(scene->getChildByTag(KGameTagPopupShop), nullptr);
    // Lets the shot in the air resolve; otherwise the next use could be refused for the busy
    // cannon and not tell anything about the stock.
    world->advance(2.5);

    setStock(3, 1);
    EXPECT_EQ(screen->onMenuCommand(itemCommand(3)), 1);
    EXPECT_EQ(scene->getChildByTag(KGameTagPopupShop), nullptr);
}

TEST_F(GameScreenItemsTest, ExtraAddsTenShotsAndBlessTurnsCursesIntoThunder) {
    setStock(5, 1);
    setStock(6, 1);
    buildAndPlay(makeLevel(kCurseRows));
    const int before = screen->getProfile()->getRemainBubbleCount();
    EXPECT_EQ(screen->onMenuCommand(itemCommand(5)), 1);
    EXPECT_EQ(screen->getProfile()->getRemainBubbleCount(), before + 10);
    EXPECT_EQ(screen->getNextBubble()->getCountText()->getString(), std::to_string(before + 10));

    ASSERT_NE(cell(1, 1), nullptr);
    ASSERT_EQ(cell(1, 1)->getType(), BubbleType::Curse);
    EXPECT_EQ(screen->onMenuCommand(itemCommand(6)), 1);
    // The cell is looked up again after the blessing instead of keeping the earlier pointer, so
    // the check holds whether the bubble is changed in place or replaced.
    ASSERT_NE(cell(1, 1), nullptr);
    EXPECT_EQ(cell(1, 1)->getType(), BubbleType::Thunder);
    EXPECT_EQ(item(5)->getCount(), 0);
    EXPECT_EQ(item(6)->getCount(), 0);
}

TEST_F(GameScreenItemsTest, ItemsThatWorkWhileOwnedAndUnknownTypesAreNeverUsedFromPlay) {
    // Both types are in stock, so a refusal cannot be put down to an empty count.
    for (int t : {1, 8}) {
        setStock(t, 1);
    }
    buildAndPlay(makeLevel(kRows));
    // The list covers type 0, two owned items that work passively, and two types outside the known
    // range; 0x300 | 0x1FF comes to 0x3FF because the two values share a bit.
    for (int command : {itemCommand(0), itemCommand(1), itemCommand(8), itemCommand(0x42), 0x300 | 0x1FF}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(screen->onMenuCommand(command), 0);
    }
    EXPECT_EQ(item(1)->getCount(), 1);
    EXPECT_EQ(item(8)->getCount(), 1);
}

TEST_F(GameScreenItemsTest, UnlimitedLevelUsesEveryItemWithoutCounting) {
    buildAndPlay(makeLevel(kCurseRows, kUnlimited));
    ASSERT_TRUE(screen->isPowerItemUnlimited());
    GameUIPowerItemPanel* panel = screen->getUILayer()->getPowerItemPannel();
    // Nothing is in stock, so a second accepted round shows that no hidden count runs out. No shot
    // is fired between the rounds, which is why the aim is refused in the second one.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(screen->onMenuCommand(itemCommand(2)), 1);
        EXPECT_EQ(screen->onMenuCommand(itemCommand(3)), 1);
        EXPECT_EQ(screen->onMenuCommand(itemCommand(4)), round == 0 ? 1 : 0) << "still one aim per shot";
        EXPECT_EQ(screen->onMenuCommand(itemCommand(5)), 1);
        EXPECT_EQ(screen->onMenuCommand(itemCommand(6)), 1);
    }
    for (int t = 2; t <= 6; ++t) {
        EXPECT_EQ(item(t)->getCount(), 0);
        EXPECT_EQ(item(t)->getFreeCount(), 0);
        const int slot = panel->getItemIdxByType(t);
        // Not all of these types need a place on the panel; those that have one show 99 instead of
        // their real count of 0.
        if (slot >= 0) {
            EXPECT_EQ(panel->getCountLabel(slot)->getString(), "99");
        }
    }
}

TEST_F(GameScreenItemsTest, CapsuleAndSuperAimApplyAtTheStartOfPlay) {
    setStock(7, 1);
    setStock(9, 1);
    setStock(4, 1);
    buildAndPlay(makeLevel(kRows, "", 0, 0, 20));
    EXPECT_EQ(screen->getProfile()->getRemainBubbleCount(), 28) << "20 shots and the capsule's 8";
    EXPECT_EQ(item(4)->getFreeCount(), 3);
    EXPECT_EQ(item(4)->getCount(), 1);
    EXPECT_EQ(item(7)->getCount(), 1) << "permanent items are not used up";
    EXPECT_EQ(item(9)->getCount(), 1);
    GameUIPowerItemPanel* panel = screen->getUILayer()->getPowerItemPannel();
    const int slot = panel->getItemIdxByType(4);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(panel->getCountLabel(slot)->getString(), "4") << "owned and free aims together";
}

TEST_F(GameScreenItemsTest, FreeUsesLeftFromAnEarlierLevelAreGoneInTheNext) {
    // Two free uses are planted before the level starts. Item 9 is not owned, so the start of play
    // sets them to 0 and grants no new ones.
    setStock(4, 1, 2);
    buildAndPlay(makeLevel(kRows));
    EXPECT_EQ(item(4)->getFreeCount(), 0);
    EXPECT_EQ(screen->onMenuCommand(itemCommand(4)), 1);
    EXPECT_EQ(item(4)->getCount(), 0) << "the use was charged to the owned stock";
}

TEST_F(GameScreenItemsTest, CapsuleAndSuperAimGiveNothingInTheDailyChallenge) {
    setStock(7, 1);
    setStock(9, 1);
    // Free aims left over from a quest level played before.
    setStock(4, 0, 2);
    // The level is built with challenge level info and entered in a separate step. The 20 shots
    // must stay 20 rather than become 28, and the two leftover free aims must drop to 0 rather
    // than become 3.
    buildPlaying(makeLevel(kRows, "", 2, 0, 20), GameData::instance()->getChallengeLevelInfo(0, 0));
    enterPlay();
    EXPECT_EQ(screen->getProfile()->getRemainBubbleCount(), 20);
    EXPECT_EQ(item(4)->getFreeCount(), 0);
}

TEST_F(GameScreenItemsTest, ItemsGainedWhileTheShopWasOpenShowOnceItCloses) {
    buildAndPlay(makeLevel(kRows));
    ASSERT_EQ(screen->getCannon()->getAimLineLevel(), 0);
    ASSERT_EQ(screen->onMenuCommand(17), 1);
    engine::Node* shop = scene->getChildByTag(KGameTagPopupShop);
    ASSERT_NE(shop, nullptr);
    // The stock changes behind the open shop, as a purchase would do it. The cannon and the panel
    // have read the old values by now and need the dismiss event to pick up the new ones.
    setStock(3, 4);
    setStock(8, 1);
    // The dismiss handler is called directly, so the result does not depend on how long the popup
    // takes to close.
    screen->onPopupEventDismiss(shop);
    EXPECT_EQ(screen->getCannon()->getAimLineLevel(), 1) << "the refraction aim works at once";
    GameUIPowerItemPanel* panel = screen->getUILayer()->getPowerItemPannel();
    const int slot = panel->getItemIdxByType(3);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(panel->getCountLabel(slot)->getString(), "4");
}
