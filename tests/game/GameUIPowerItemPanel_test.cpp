// GameUIPowerItemPanel: badges, opening and shutting the fan, taps and what the game screen answers.
#include "game/GameUIPowerItemPanel.h"

#include "game/GameUIFixture.h"

using namespace engine;

namespace {

// Checks the item panel of a HUD built by the shared fixture, driving the panel directly rather
// than through the scene's touch dispatch. Badge tests change the PowerItemInfo objects held by
// GameData, call a refresh and read the label text back. Touch tests feed tapPanel points computed
// from the open fan, then look at the commands FakeGame recorded and at isShown(). FakeGame's
// answer decides whether the fan closes after an item tap, so tests set it before tapping.
class GameUIPowerItemPanelTest : public GameUIFixture {
protected:
    void SetUp() override {
        build();
        // The panel belongs to the HUD, so this raw pointer is valid only until TearDown releases
        // hud.
        panel = hud->getPowerItemPannel();
        ASSERT_NE(panel, nullptr);
    }
    std::string badge(int slot) const { return panel->getCountLabel(slot)->getString(); }
    // Where the item stands when the fan is open.
    Vec2 itemWorld(int slot) const { return panel->convertToWorldSpace(panel->getOpenPosition(slot)); }
    // Presses and releases over the world point, straight through the panel's own touch handling.
    bool tapPanel(Vec2 p) {
        // The end handler runs even when the begin was not claimed, so a caller can also check
        // that an unclaimed tap triggers nothing. The result is the begin handler's claim, not
        // whether a button clicked.
        RefPtr<Touch> t(new Touch(1, p));
        const bool claimed = panel->handleTouchBegin(t.get());
        panel->handleTouchEnd(t.get());
        return claimed;
    }
    GameUIPowerItemPanel* panel = nullptr;
};

TEST_F(GameUIPowerItemPanelTest, SlotsShowRainbowBombAndAimWithTheirUseCommands) {
    const int types[] = {2, 3, 4};
    const char* icons[] = {"power_item_rainbow_panel", "power_item_bomb_panel", "power_item_aim_panel"};
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(panel->getItemIdxByType(types[slot]), slot);
        // A button's id is the command the game screen receives: type 3 in slot 1 gives 0x300 | 3
        // = 0x303.
        EXPECT_EQ(panel->getItemButton(slot)->getId(), 0x300 | types[slot]);
        EXPECT_TRUE(shows(static_cast<Sprite*>(panel->getItemButton(slot)->getContent()), icons[slot]));
    }
    // Type 1 has no slot here, and the lookup reports that as -1.
    EXPECT_EQ(panel->getItemIdxByType(1), -1);
    EXPECT_FALSE(world->logContains("Invalid spriteFrameName"));
}

TEST_F(GameUIPowerItemPanelTest, BadgesShowWhatIsLeftOrAPlus) {
    PowerItemInfo* bomb = GameData::instance()->getPowerItemInfo(3);
    ASSERT_NE(bomb, nullptr);
    // Both counts must be zero for the plus, because the badge shows their sum: 0 + 0 gives "+",
    // while 4 + 3 below gives "7".
    bomb->setCount(0);
    bomb->setFreeCount(0);
    panel->refreshPowerItemUI(3);
    EXPECT_EQ(badge(1), "+");
    bomb->setCount(4);
    bomb->setFreeCount(3); // free uses of this level count too
    panel->refreshPowerItemUI(3);
    EXPECT_EQ(badge(1), "7");
    const float plusScale = Utils::getAdaptFontScale(0.8f);
    // This call takes a slot and a count directly, unlike refreshPowerItemUI, which takes an item
    // type. Zero switches the label to the larger plus scale, 0.8 against 0.6 for digits.
    panel->refreshPowerItemCount(1, 0);
    EXPECT_FLOAT_EQ(panel->getCountLabel(1)->getScale(), plusScale);
    panel->refreshPowerItemCount(1, 12);
    EXPECT_EQ(badge(1), "12");
    EXPECT_FLOAT_EQ(panel->getCountLabel(1)->getScale(), Utils::getAdaptFontScale(0.6f));
    // A type the panel does not show changes nothing.
    panel->refreshPowerItemUI(7);
    EXPECT_EQ(badge(0), "+");
}

TEST_F(GameUIPowerItemPanelTest, UnlimitedCountsStayAt99AfterUses) {
    hud->setPowerItemCountUnlimited();
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(badge(slot), "99");
    }
    PowerItemInfo* aim = GameData::instance()->getPowerItemInfo(4);
    // Emptying the real count shows that unlimited mode overrides it, both on a refresh and when
    // the item is assigned to its slot again.
    aim->setCount(0);
    panel->refreshPowerItemUI(4);
    EXPECT_EQ(badge(2), "99");
    panel->setPowerItem(2, aim);
    EXPECT_EQ(badge(2), "99");
}

TEST_F(GameUIPowerItemPanelTest, OpeningFansTheItemsOutAndShuttingHidesThemAfterTheSlide) {
    EXPECT_FALSE(panel->isShown());
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_FALSE(panel->getItemButton(slot)->isVisible());
    }
    panel->showHidePanel(true, true);
    world->advance(0.5);
    for (int slot = 0; slot < 3; ++slot) {
        AnimButton* button = panel->getItemButton(slot);
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(panel->getCountBadge(slot)->isVisible());
        EXPECT_NEAR(button->getPositionX(), panel->getOpenPosition(slot).x, 0.01);
        EXPECT_NEAR(button->getPositionY(), panel->getOpenPosition(slot).y, 0.01);
        EXPECT_EQ(static_cast<Sprite*>(button->getContent())->getOpacity(), 255);
    }
    panel->showHidePanel(false, true);
    // The shown flag is already false here, but the buttons and badges are hidden later, so they
    // are checked only after 0.7 s in total.
    world->advance(0.4);
    EXPECT_FALSE(panel->isShown());
    world->advance(0.3);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_FALSE(panel->getItemButton(slot)->isVisible());
        EXPECT_FALSE(panel->getCountBadge(slot)->isVisible());
    }
}

TEST_F(GameUIPowerItemPanelTest, ReopeningDuringTheCloseSlideKeepsTheFanShown) {
    panel->showHidePanel(true, false);
    panel->showHidePanel(false, true);
    // Reopens partway through the close, while its delayed hiding is still pending. That hiding
    // must be cancelled, or the items would vanish from an open fan.
    world->advance(0.3);
    panel->showHidePanel(true, true);
    world->advance(1.0); // past the moment the close would have hidden everything
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_TRUE(panel->getItemButton(slot)->isVisible());
        EXPECT_TRUE(panel->getCountBadge(slot)->isVisible());
    }
}

TEST_F(GameUIPowerItemPanelTest, ShutPanelClaimsOnlyTheArrowButton) {
    const Vec2 arrow = worldPos(panel->getArrowButton());
    const Size arrowSize = panel->getArrowButton()->getContent()->getContentSize();
    EXPECT_NEAR(arrow.x, W(), 0.01);
    EXPECT_NEAR(arrow.y, 0, 0.01);
    // The arrow's anchor sits in the bottom right corner, so a quarter of its size left and up
    // lands on the visible picture.
    EXPECT_TRUE(tapPanel(arrow + Vec2(-arrowSize.width / 4, arrowSize.height / 4)));
    EXPECT_TRUE(panel->isShown()); // the arrow toggles the fan open
    // Shuts without the slide, so the misses below meet a panel that is already closed.
    panel->showHidePanel(false, false);
    // Near the corner, where an item stands when open, but outside the arrow: not the panel's.
    EXPECT_FALSE(tapPanel(itemWorld(2)));
    // A full width left and a full height up is past the arrow's rim, so the touch is left for
    // whatever lies below.
    EXPECT_FALSE(tapPanel(arrow + Vec2(-arrowSize.width, arrowSize.height)));
    EXPECT_TRUE(game.commands.empty());
}

TEST_F(GameUIPowerItemPanelTest, AnItemTheGameRefusesLeavesTheFanOpen) {
    panel->showHidePanel(true, false);
    // A zero answer means refused: the command is still sent, but the fan stays open for another
    // choice.
    game.answer = 0;
    EXPECT_TRUE(tapPanel(itemWorld(2)));
    ASSERT_EQ(game.commands, std::vector<int>{0x304});
    EXPECT_TRUE(panel->isShown());

    game.answer = 1;
    EXPECT_TRUE(tapPanel(itemWorld(0)));
    EXPECT_EQ(game.commands.back(), 0x302);
    EXPECT_FALSE(panel->isShown());
}

TEST_F(GameUIPowerItemPanelTest, ATouchThatLeavesTheButtonClicksNothing) {
    panel->showHidePanel(true, false);
    RefPtr<Touch> t(new Touch(1, itemWorld(1)));
    EXPECT_TRUE(panel->handleTouchBegin(t.get()));
    // Moves the same touch off the button before release. The press was claimed, yet the click
    // depends on where the touch ends.
    t->moveTo(Vec2(W() / 2, H() / 2));
    panel->handleTouchEnd(t.get());
    EXPECT_TRUE(game.commands.empty());
    EXPECT_TRUE(panel->isShown());
}

TEST_F(GameUIPowerItemPanelTest, WithoutAGameScreenAnItemTapDoesNothing) {
    // With no listener there is nobody to accept the item, so the tap is still claimed but the fan
    // stays open.
    GameUIListener::setInstance(nullptr);
    panel->showHidePanel(true, false);
    EXPECT_TRUE(tapPanel(itemWorld(1)));
    EXPECT_TRUE(panel->isShown());
}

} // namespace
