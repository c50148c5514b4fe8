// The daily login gift: the gift of each streak day, taking it through the award card, a day already
// taken, and the main menu opening it on the first visit of the day.
#include "anim/AnimSprite.h"
#include "app/ScreenFlow.h"
#include "data/FaultyVfs.h"
#include "engine/platform/UserDefault.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LayerColor.h"
#include "popups/PopupAward.h"
#include "popups/PopupAwardTestFixture.h"
#include "popups/PopupLoginAward.h"
#include "popups/PopupMessageBox.h"
#include "screens/MainMenuScreen.h"

using namespace engine;

// Adds the streak calendar to the award fixture, whose setStock() and stock() the tests use to see
// what was really given.
class PopupLoginAwardTest : public AwardPopupTest {
protected:
    // Streak day `day`, with that day's gift already taken or not.
    RefPtr<PopupLoginAward> open(int day, bool taken = false) {
        // The records are written before create(), because the popup depends on the streak day and
        // is refused for a day without a gift.
        UserRecord::instance()->setContinueDay(day);
        UserRecord::instance()->setAwardInfo(day, taken);
        // Cleared so that a later true can only come from the popup under test.
        GameData::instance()->setAlreadyGotLoginAward(false);
        auto popup = PopupLoginAward::create(scene.get(), 30, &listener);
        // A day without a gift gives null, which is handed back unshown so the caller can check
        // it.
        if (popup) {
            popup->show();
            world->advance(0.5);
        }
        return popup;
    }
    // Looked up by tag on each call, so it turns null once the card has left the scene. Do not
    // keep the raw pointer across an advance that may remove the card.
    PopupAward* card() const { return dynamic_cast<PopupAward*>(childWithTag(PopupAward::kTag)); }
    PopupMessageBox* box() const {
        return dynamic_cast<PopupMessageBox*>(childWithTag(PopupMessageBox::kTag));
    }
};

// The slot values are offsets from the screen centre (240, 400), both in units of the 480 width.
// Day 4 starts a second row, in the same column as day 0.
TEST_F(PopupLoginAwardTest, EachStreakDayShowsAndGivesItsGift) {
    const struct {
        int day;
        const char* frame;
        const char* title;
        int type;
        int count;
        Vec2 slot;
    } cases[] = {
        {0, "popup_login_award_aim", "精确瞄准", 4, 1, {-0.322f, 0.217f}},
        {1, "popup_login_award_surprise", "惊喜礼包", 4, 3, {-0.108f, 0.217f}},
        {2, "popup_login_award_bomb", "炸弹泡泡", 3, 1, {0.108f, 0.217f}},
        {3, "popup_login_award_rainbow", "彩虹泡泡", 2, 1, {0.322f, 0.217f}},
        {4, "popup_login_award_surprise", "开心礼包", 2, 3, {-0.322f, -0.03f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        // The listener is shared by all the cases, and the check at the end expects this case's
        // popup alone.
        listener.dismissed.clear();
        // Starting from 2 and not 0 shows that the gift is added to the stock: day 1 ends at 2 + 3
        // = 5.
        setStock(c.type, 2);
        auto popup = open(c.day);
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->getTag(), PopupLoginAward::kTag);
        EXPECT_EQ(popup->getZOrder(), 30);
        EXPECT_EQ(popup->getGiftSprite()->displayFrame(),
                  SpriteFrameCache::getInstance()->spriteFrameByName(c.frame));
        EXPECT_EQ(popup->getTitleLabel()->getString(), c.title);
        // For day 0 this is 240 - 0.322 * 480 = 85.44 and 400 + 0.217 * 480 = 504.16.
        EXPECT_EQ(popup->getHighlight()->getPosition(), Vec2(240, 400) + c.slot * 480);

        tapButton(popup->getButtonById(PopupLoginAward::kButtonTake));
        ASSERT_NE(card(), nullptr);
        EXPECT_EQ(card()->getZOrder(), PopupLoginAward::kAwardZOrder);
        EXPECT_EQ(card()->getAwards(), (PopupAward::AwardList{{c.type, c.count}}));
        // Nothing is given or marked until the card is accepted.
        EXPECT_EQ(stock(c.type), 2);
        EXPECT_FALSE(UserRecord::instance()->getAwardInfo(c.day));

        world->advance(0.5);
        tapButton(card()->getButtonById(PopupAward::kButtonAccept));
        EXPECT_EQ(stock(c.type), 2 + c.count);
        // Accepting sets two separate records: the mark of this streak day, and the flag that
        // today's gift has been dealt with.
        EXPECT_TRUE(UserRecord::instance()->getAwardInfo(c.day));
        EXPECT_TRUE(GameData::instance()->getAlreadyGotLoginAward());
        // The card goes 1.2 s after the tap, the gift 0.2 s after it.
        world->advance(1.3);
        EXPECT_EQ(card(), nullptr);
        // 1.3 s lies between the card's end at 1.2 s and the gift's at 1.4 s, so exactly one of
        // the two is left. The next 0.2 s passes the second mark.
        EXPECT_TRUE(inScene(popup.get()));
        world->advance(0.2);
        EXPECT_FALSE(inScene(popup.get()));
        // The card's own closing does not appear in this list; only the gift popup reports to this
        // listener.
        EXPECT_EQ(listener.dismissed, std::vector<Node*>{popup.get()});
    }
    EXPECT_EQ(missingFrameLines(), 0);
}

// The mark belongs to the streak day and not to the date, so a new streak can come to a day that
// is already marked.
TEST_F(PopupLoginAwardTest, ADayTakenInAnEarlierStreakOnlyGetsANotice) {
    setStock(3, 0);
    auto popup = open(2, true);
    AnimButton* take = popup->getButtonById(PopupLoginAward::kButtonTake);
    tapButton(take);
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->getText(), "已经领取");
    EXPECT_EQ(box()->getMode(), PopupMessageBox::kModeNotice);
    EXPECT_EQ(card(), nullptr);
    // Today counts as dealt with even though nothing was given, so the main menu will not offer
    // the gift again.
    EXPECT_TRUE(GameData::instance()->getAlreadyGotLoginAward());
    EXPECT_EQ(stock(3), 0);
    world->advance(0.3);
    EXPECT_FALSE(inScene(popup.get()));
    EXPECT_EQ(listener.dismissed.size(), 1u);
    // The notice outlives the gift and closes on its own button without calling back.
    tapButton(box()->getButtonById(PopupMessageBox::kButtonOk));
    world->advance(0.5);
    EXPECT_EQ(box(), nullptr);
    EXPECT_EQ(listener.dismissed.size(), 1u);
    EXPECT_EQ(stock(3), 0);
}

// The day's mark has to be stored before the stock grows. In the other order, a failed mark would
// leave the gift in stock and the day open to be taken again.
TEST_F(PopupLoginAwardTest, AGiftWhoseDayTheDiskCannotMarkIsKeptBackNotGivenTwice) {
    std::vector<std::string> told;
    GameData::setSaveFailureHandler([&told](const std::string& text) { told.push_back(text); });
    setStock(3, 0);
    // Must exist before the reset below, since the store picks up the faulty disk only when it is
    // reopened.
    FaultyVfs disk("userdefault.sqlite");
    engine::UserDefault::resetForTesting(); // the calendar reopens through the faulty disk
    auto popup = open(2);
    // Writes start failing only after open(), so the streak day and its unmarked state are already
    // stored.
    disk.failWrites(true, SQLITE_FULL);
    tapButton(popup->getButtonById(PopupLoginAward::kButtonTake));
    ASSERT_NE(card(), nullptr);
    world->advance(0.5);
    tapButton(card()->getButtonById(PopupAward::kButtonAccept));
    EXPECT_EQ(stock(3), 0) << "no gift while its day cannot be marked";
    EXPECT_FALSE(UserRecord::instance()->getAwardInfo(2));
    // The card stays unaccepted after the failure, which is what lets the same button be tapped
    // again.
    EXPECT_FALSE(card()->isAccepted());
    // The player is told once, with the text for a full disk, matching the SQLITE_FULL set above.
    EXPECT_EQ(told, std::vector<std::string>{GameData::saveFailureText(StoreWriteError::DiskFull)});

    // Room again: the same button gives the gift once, its mark on disk first.
    disk.failWrites(false);
    tapButton(card()->getButtonById(PopupAward::kButtonAccept));
    EXPECT_EQ(stock(3), 1);
    // The stock has been saved as well as the mark, so nothing is left waiting in memory.
    EXPECT_FALSE(GameData::instance()->hasUnsavedChanges());
    world->advance(2.0);
    // Drops the open store, so the mark below has to be read from disk and not from memory.
    engine::UserDefault::resetForTesting();
    EXPECT_TRUE(UserRecord::instance()->getAwardInfo(2)) << "the mark reads back after a restart";
}

// Calls clickItem() directly, which bypasses the touch handling and reaches the popup's own guard
// against repeats.
TEST_F(PopupLoginAwardTest, OnlyTheTakeButtonCountsAndOnlyOnce) {
    auto popup = open(0);
    popup->clickItem(1);
    EXPECT_EQ(card(), nullptr);
    popup->clickItem(PopupLoginAward::kButtonTake);
    popup->clickItem(PopupLoginAward::kButtonTake);
    ASSERT_NE(card(), nullptr);
    // The second click is ignored outright. It is not treated as a day already taken, which would
    // have brought up the notice.
    EXPECT_EQ(box(), nullptr);
    // A touch meant for the gift underneath is taken by the card.
    tapButton(popup->getButtonById(PopupLoginAward::kButtonTake));
    EXPECT_EQ(box(), nullptr);
}

// Gifts exist for days 0 to 4, so 5 is the first day without one; -1 covers the other side of the
// range. A refused create() must also leave nothing behind in the scene.
TEST_F(PopupLoginAwardTest, NoGiftAfterTheFifthDay) {
    for (int day : {5, 6, -1}) {
        UserRecord::instance()->setContinueDay(day);
        EXPECT_FALSE(PopupLoginAward::create(scene.get(), 30, &listener)) << day;
        EXPECT_EQ(childWithTag(PopupLoginAward::kTag), nullptr);
    }
    EXPECT_TRUE(world->logContains("no login gift for streak day 5"));
}

// The card can outlive the gift that opened it. The gift has to clear itself as the card's
// listener when it goes, or the card would later call a popup that is no longer there.
TEST_F(PopupLoginAwardTest, AGiftThatGoesFirstLeavesTheCardWithoutAListener) {
    auto popup = open(1);
    tapButton(popup->getButtonById(PopupLoginAward::kButtonTake));
    // Keeps the card alive for the checks made after it has left the scene.
    RefPtr<PopupAward> award(card());
    ASSERT_TRUE(award);
    popup->dismiss();
    EXPECT_EQ(award->getListener(), nullptr);
    world->advance(0.5);
    tapButton(award->getButtonById(PopupAward::kButtonAccept));
    EXPECT_TRUE(award->isAccepted());
    world->advance(1.5);
    EXPECT_EQ(card(), nullptr);
    // Day 1's three items still arrive, so the giving does not depend on the gift popup being
    // there.
    EXPECT_EQ(stock(4), 3);
}

// The main menu opens the gift by itself at the end of its entry on the first visit of the day.
TEST_F(PopupLoginAwardTest, TheMainMenuWaitsForTheGift) {
    // Both records must be set before the menu scene runs, as its entry decides from them whether
    // to open the gift.
    GameData::instance()->setAlreadyGotLoginAward(false);
    UserRecord::instance()->setContinueDay(2);
    setStock(3, 0);
    auto menuScene = MainMenuScreen::scene();
    auto* menu = dynamic_cast<MainMenuScreen*>(menuScene->getChildByTag(KScreenTagMainMenu));
    Director::getInstance()->replaceScene(menuScene.get());
    // Long enough for the menu's entry to finish, since the gift opens only at its end.
    world->advance(3.0);
    auto* popup = dynamic_cast<PopupLoginAward*>(menuScene->getChildByTag(PopupLoginAward::kTag));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getZOrder(), MainMenuScreen::kLoginAwardZ);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(menu->getDimLayer()->isVisible());
    // While the gift is open the menu is dimmed and its buttons are off; both are undone once the
    // gift has gone.
    EXPECT_FALSE(menu->isMenuTouchEnabled());

    tapButton(popup->getButtonById(PopupLoginAward::kButtonTake));
    world->advance(0.5);
    auto* award = dynamic_cast<PopupAward*>(menuScene->getChildByTag(PopupAward::kTag));
    ASSERT_NE(award, nullptr);
    tapButton(award->getButtonById(PopupAward::kButtonAccept));
    // Covers the card's 1.2 s and the gift's further 0.2 s with a little to spare.
    world->advance(1.6);
    EXPECT_EQ(menuScene->getChildByTag(PopupLoginAward::kTag), nullptr);
    EXPECT_FALSE(menu->getDimLayer()->isVisible());
    EXPECT_TRUE(menu->isMenuTouchEnabled());
    EXPECT_EQ(stock(3), 1);

    // Collected today: a second entry of the menu offers nothing.
    auto again = MainMenuScreen::scene();
    Director::getInstance()->replaceScene(again.get());
    world->advance(3.0);
    // The streak day is still 2, a day with a gift, so it is the record of today's collection that
    // holds it back.
    EXPECT_EQ(again->getChildByTag(PopupLoginAward::kTag), nullptr);
    EXPECT_EQ(missingFrameLines(), 0);
}
