// The award card: what it shows of its list, what accepting saves, its one-shot button and its closing.
#include "app/ScreenFlow.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/LabelBMFont.h"
#include "popups/PopupAward.h"
#include "popups/PopupAwardTestFixture.h"
#include "popups/PopupGameWin.h"

using namespace engine;

namespace {
// Opens award cards over the popup world, taps accept, and checks the item stock, the host store's
// writes, the listener's records and whether the card has left the scene. An award is a pair of
// item type and count. Cards come by two routes: open() creates one directly, while
// winUntilTheCard() plays a win popup until the registered opener produces one. Time passes
// through world->advance, so the waits are part of what is tested.
bool shows(Sprite* sprite, const std::string& frame) {
    return sprite && sprite->displayFrame() == SpriteFrameCache::getInstance()->spriteFrameByName(frame);
}
// Gives null when the accept button is missing or its content is not a sprite. shows() turns null
// into false, so the expectation fails instead of crashing.
Sprite* buttonSprite(PopupAward* card) {
    AnimButton* button = card->getButtonById(PopupAward::kButtonAccept);
    return button ? dynamic_cast<Sprite*>(button->getContent()) : nullptr;
}
} // namespace

class PopupAwardTest : public AwardPopupTest {
protected:
    void TearDown() override {
        // The opener is static and outlives a test, so one registered here must not reach the next
        // test.
        PopupGameWin::setAwardPopupOpener(nullptr);
        AwardPopupTest::TearDown();
    }
    // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
    RefPtr<PopupAward> open(const PopupAward::AwardList& awards) {
        auto card = PopupAward::create(scene.get(), 60, awards, &listener);
        EXPECT_TRUE(card);
        card->show();
        world->advance(0.5);
        return card;
    }
    // A won level's popup with a rainbow x3 to award, counted to its end: the card it then opens.
    PopupAward* winUntilTheCard(RefPtr<PopupGameWin>& win, bool alreadyStored) {
        // The popup goes out through the reference so the caller keeps it alive and can check its
        // buttons after the card has closed.
        win = PopupGameWin::create(scene.get(), 10, &listener);
        win->setupLevel(0, 1);
        // 2500 against an old best of 0 is a record, which makes the popup wait longer before it
        // opens the card.
        win->setupScore(0, 2500, 1000, 2000, 3000);
        win->prepareAwards({{2, 3}}, alreadyStored);
        win->show();
        world->advance(2);
        // Two seconds in, a score of 2500 is still counting; this jumps to the end. The next two
        // seconds cover the 1.5 s that a record holds the card back.
        win->finishScoreCountingEffect();
        world->advance(2);
        return dynamic_cast<PopupAward*>(childWithTag(PopupAward::kTag));
    }
};

// The second case lists two awards but expects the icon, count and name of the first pair, {4, 3}.
TEST_F(PopupAwardTest, TheCardShowsTheFirstAwardOnly) {
    const struct {
        PopupAward::AwardList awards;
        const char* icon;
        const char* count; // null: no count label
        const char* name;
    } cases[] = {
        {{{3, 1}}, "power_item_bomb", "1个", "炸弹泡泡"},
        {{{4, 3}, {2, 1}}, "power_item_aim", "3个", "精确瞄准"},
        {{{7, 1}}, "power_item_capsule", nullptr, "泡泡胶囊"}, // a feature item has no count
        {{{1, 1}}, "power_item_drum", nullptr, "咚咚鼓"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        auto card = open(c.awards);
        EXPECT_EQ(card->getTag(), PopupAward::kTag);
        EXPECT_EQ(card->getZOrder(), 60);
        EXPECT_TRUE(card->isVisible());
        EXPECT_TRUE(shows(card->getIcon(), c.icon));
        if (c.count) {
            ASSERT_NE(card->getCountLabel(), nullptr);
            EXPECT_EQ(card->getCountLabel()->getString(), c.count);
        } else {
            EXPECT_EQ(card->getCountLabel(), nullptr);
        }
        ASSERT_NE(card->getNameLabel(), nullptr);
        EXPECT_EQ(card->getNameLabel()->getString(), c.name);
        ASSERT_NE(card->getDespLabel(), nullptr);
        EXPECT_EQ(card->getDespLabel()->getString(), item(c.awards[0].first)->getDesp());
        card->dismiss();
    }
    EXPECT_EQ(missingFrameLines(), 0);
}

// With no award to show, the accept button must still work, or the player could not leave the
// card.
TEST_F(PopupAwardTest, AnEmptyListShowsNoItemAndStillCloses) {
    auto card = open({});
    EXPECT_EQ(card->getIcon(), nullptr);
    EXPECT_EQ(card->getNameLabel(), nullptr);
    tapButton(card->getButtonById(PopupAward::kButtonAccept));
    world->advance(1.5);
    EXPECT_FALSE(inScene(card.get()));
    EXPECT_EQ(listener.dismissed.size(), 1u);
}

TEST_F(PopupAwardTest, TheRaysTurnOnceEveryTenSeconds) {
    auto card = open({{3, 1}});
    for (int i = 0; i < PopupAward::kRayCount; ++i) {
        // Anchored at the middle of its bottom edge, a ray turns around its foot and not around
        // its centre.
        ASSERT_NE(card->getRay(i), nullptr);
        EXPECT_EQ(card->getRay(i)->getAnchorPoint(), Vec2(0.5f, 0));
    }
    const float before = card->getRay(1)->getRotation();
    world->advance(2.5);
    // 2.5 s of a ten-second turn is a quarter, 90 degrees; the margin of 1 allows for frame steps.
    EXPECT_NEAR(card->getRay(1)->getRotation() - before, 90, 1);
}

TEST_F(PopupAwardTest, AcceptingSavesEveryPairOnceAndClosesAfterASecond) {
    setStock(3, 2);
    setStock(4, 0);
    // Cleared first, so that finding it set later proves accepting did it.
    GameData::instance()->setAlreadyGotLoginAward(false);
    auto card = open({{3, 2}, {4, 1}});
    // Counted after setStock, which itself saves the item, so the difference below belongs to
    // accepting alone.
    const int bombWrites = itemWrites(3);
    AnimButton* accept = card->getButtonById(PopupAward::kButtonAccept);
    tapButton(accept);
    // A second quick tap hits a dead button.
    tapButton(accept);
    // 2 + 2 = 4 and 0 + 1 = 1. If the second tap had counted, the stocks would be 6 and 2.
    EXPECT_EQ(stock(3), 4);
    EXPECT_EQ(stock(4), 1);
    EXPECT_EQ(itemWrites(3), bombWrites + 1);
    EXPECT_TRUE(card->isAccepted());
    EXPECT_FALSE(accept->isEnable());
    EXPECT_TRUE(GameData::instance()->getAlreadyGotLoginAward());
    EXPECT_EQ(listener.commands, std::vector<int>{PopupAward::kButtonAccept});

    // The card is still there 1.1 s after the tap and gone by 1.3 s; the listener hears of the
    // dismissal only once it has gone.
    world->advance(1.1);
    EXPECT_TRUE(inScene(card.get()));
    EXPECT_TRUE(listener.dismissed.empty());
    world->advance(0.2);
    EXPECT_FALSE(inScene(card.get()));
    ASSERT_EQ(listener.dismissed.size(), 1u);
    EXPECT_EQ(listener.dismissed[0], card.get());
    EXPECT_EQ(stock(3), 4);
}

TEST_F(PopupAwardTest, TheButtonSaysTakeInAGameAndOkOnTheMenus) {
    auto card = open({{2, 1}});
    EXPECT_TRUE(shows(buttonSprite(card.get()), "popup_win_award_ok"));
    card->dismiss();
    // An empty layer with the game's tag is enough to switch the button. It must be in the scene
    // before the second card is opened.
    scene->addChild(Layer::create(), 0, KScreenTagGame);
    card = open({{2, 1}});
    EXPECT_TRUE(shows(buttonSprite(card.get()), "popup_win_award_get"));
}

TEST_F(PopupAwardTest, TheWinPopupsAwardsArriveThroughTheCard) {
    PopupAward::registerAwardOpener();
    setStock(2, 0);
    RefPtr<PopupGameWin> win;
    auto* card = winUntilTheCard(win, false);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getZOrder(), PopupGameWin::kAwardPopupZOrder);
    EXPECT_TRUE(card->isVisible());
    // The win popup's buttons stay off while its card is open; the loop at the end checks that
    // they all come back.
    EXPECT_FALSE(win->getButtonById(PopupGameWin::KCommandNext)->isEnable());
    tapButton(card->getButtonById(PopupAward::kButtonAccept));
    world->advance(1.5);
    EXPECT_EQ(childWithTag(PopupAward::kTag), nullptr);
    EXPECT_EQ(stock(2), 3);
    // A level's award also counts as today's gift.
    EXPECT_TRUE(GameData::instance()->getAlreadyGotLoginAward());
    for (AnimButton* b : win->getButtons()) {
        EXPECT_TRUE(b->isEnable()) << b->getId();
    }
}

// A level's first-win items go to the stock with the win itself: the card shows them the same, and taking
// it adds nothing more.
TEST_F(PopupAwardTest, AWinsCardShowsAwardsAlreadyStoredWithoutAddingThemAgain) {
    PopupAward::registerAwardOpener();
    setStock(2, 3);
    RefPtr<PopupGameWin> win;
    auto* card = winUntilTheCard(win, true);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(shows(card->getIcon(), "power_item_rainbow"));
    // Taken after setStock and before the tap. Equal numbers at the end mean the item was not
    // saved again at all, not merely saved with the same count.
    const int writes = itemWrites(2);
    tapButton(card->getButtonById(PopupAward::kButtonAccept));
    world->advance(1.5);
    EXPECT_EQ(childWithTag(PopupAward::kTag), nullptr);
    EXPECT_EQ(stock(2), 3);
    EXPECT_EQ(itemWrites(2), writes);
}
