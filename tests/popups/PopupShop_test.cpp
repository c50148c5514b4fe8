// The item shop: the strip of six cards and its scrolling, the obtained feature items, the notices of
// the free items, the slide up and down and what it swallows, and walking the strip with the keys.
#include "anim/AnimText.h"
#include "anim/KeyFocus.h"
#include "data/GameLevelInfo.h"
#include "data/PowerItemInfo.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/LabelBMFont.h"
#include "popups/PopupAwardTestFixture.h"
#include "popups/PopupGamePause.h"
#include "popups/PopupMessageBox.h"
#include "popups/PopupShop.h"
#include "popups/PopupShopItem.h"

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace engine;

class PopupShopTest : public AwardPopupTest {
protected:
    RefPtr<PopupShop> open() {
        auto shop = PopupShop::create(scene.get(), 20, &listener);
        EXPECT_TRUE(shop);
        shop->show();
        world->advance(0.6);
        return shop;
    }
    // The middle of card i's upper half (clear of its button) in world units.
    static Vec2 cardPoint(PopupShop* shop, int i) {
        PopupShopItem* card = shop->getItems()[static_cast<std::size_t>(i)].get();
        return card->convertToWorldSpace(
            Vec2(card->getContentSize().width / 2, card->getContentSize().height * 0.7f));
    }
    PopupMessageBox* box() const {
        return dynamic_cast<PopupMessageBox*>(childWithTag(PopupMessageBox::kTag));
    }
    std::vector<bool> visibility(PopupShop* shop) const {
        std::vector<bool> out;
        for (const auto& card : shop->getItems()) {
            out.push_back(card->isVisible());
        }
        return out;
    }
};

TEST_F(PopupShopTest, SixCardsInOrderThreeOnScreen) {
    auto shop = open();
    EXPECT_EQ(shop->getTag(), PopupShop::kTag);
    EXPECT_EQ(shop->getZOrder(), 20);
    EXPECT_EQ(shop->getPosition(), Vec2(0, 0));
    std::vector<int> types;
    for (const auto& card : shop->getItems()) {
        types.push_back(card->getInfo()->getType());
        EXPECT_EQ(card->getInfo(), item(card->getInfo()->getType())); // the store's own item
        EXPECT_EQ(card->getNameLabel()->getString(), card->getInfo()->getName());
        EXPECT_EQ(card->getDespLabel()->getString(), card->getInfo()->getDesp());
    }
    EXPECT_EQ(types, (std::vector<int>{8, 9, 2, 3, 4, 1}));
    EXPECT_EQ(shop->getCardSize(), Size(160, 300));
    EXPECT_EQ(visibility(shop.get()), (std::vector<bool>{true, true, true, false, false, false}));
    // The first card stands on the strip's bottom edge, in its first cell.
    EXPECT_EQ(shop->getItems()[0]->getPosition(), Vec2(80, 0));
    EXPECT_NEAR(shop->getStrip()->getPositionY(), 400 - 0.4f * 480, 0.01f);
    EXPECT_EQ(missingFrameLines(), 0);
}

TEST_F(PopupShopTest, DraggingShowsTheCardsThatComeOnScreen) {
    auto shop = open();
    world->drag(Vec2(420, 350), Vec2(150, 350), 0.4);
    world->advance(1.0);
    const float offset = shop->getStrip()->getOffset().x;
    const int first = static_cast<int>(std::lround(-offset / 160));
    ASSERT_GT(first, 0);
    EXPECT_NEAR(offset, -160.0f * static_cast<float>(first), 0.01f);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(shop->getItems()[static_cast<std::size_t>(i)]->isVisible(), i >= first && i < first + 3)
            << i;
    }
    // And back again.
    world->drag(Vec2(60, 350), Vec2(460, 350), 0.4);
    world->drag(Vec2(60, 350), Vec2(460, 350), 0.4);
    world->advance(1.0);
    EXPECT_EQ(visibility(shop.get()), (std::vector<bool>{true, true, true, false, false, false}));
    EXPECT_EQ(box(), nullptr); // a drag taps nothing
}

TEST_F(PopupShopTest, OwnedFeatureItemsAreObtainedAndTapsOnThemDoNothing) {
    const struct {
        int drum, advanceAim, bomb;
        bool drumFree, aimFree;
    } cases[] = {
        {0, 0, 0, true, true},
        {1, 0, 5, false, true},
        {0, 2, 0, true, false},
        {-1, 1, 9, true, false}, // a count below zero owns nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.drum) + "/" + std::to_string(c.advanceAim));
        setStock(1, c.drum);
        setStock(8, c.advanceAim);
        setStock(3, c.bomb);
        auto shop = open();
        for (const auto& card : shop->getItems()) {
            const int type = card->getInfo()->getType();
            const bool free = type == 1 ? c.drumFree : type == 8 ? c.aimFree : true;
            EXPECT_EQ(card->isAvailable(), free) << type;
            EXPECT_EQ(card->getObtainedLabel() != nullptr, !free) << type;
            if (card->getObtainedLabel()) {
                EXPECT_EQ(card->getObtainedLabel()->getString(), "已获得");
            }
            if (type == 1 || type == 8) {
                ASSERT_NE(card->getButton(), nullptr);
                EXPECT_EQ(card->getButton()->isVisible(), free) << type;
            } else {
                EXPECT_EQ(card->getButton(), nullptr) << type;
            }
        }
        // The refraction aim is the first card; the drum the last.
        world->tap(cardPoint(shop.get(), 0));
        EXPECT_EQ(box() != nullptr, c.aimFree);
        if (box()) {
            box()->dismiss();
        }
        shop->getStrip()->scroll(3, false);
        world->tap(cardPoint(shop.get(), 5));
        EXPECT_EQ(box() != nullptr, c.drumFree);
        if (box()) {
            box()->dismiss();
        }
        shop->dismiss();
    }
}

TEST_F(PopupShopTest, FreeItemsTellHowTheyAreEarned) {
    setStock(1, 0);
    setStock(8, 0);
    auto shop = open();
    world->tap(cardPoint(shop.get(), 0));
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->getText(), "通过1-2关后免费获得");
    EXPECT_EQ(box()->getMode(), PopupMessageBox::kModeNotice);
    // The notice takes every touch while it is open.
    world->tap(cardPoint(shop.get(), 1));
    tapButton(box()->getButtonById(PopupMessageBox::kButtonOk));
    world->advance(0.5);
    EXPECT_EQ(box(), nullptr);
    EXPECT_TRUE(inScene(shop.get()));
    EXPECT_TRUE(listener.dismissed.empty());

    shop->getStrip()->scroll(3, false);
    world->tap(cardPoint(shop.get(), 5));
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->getText(), "通过1-1关后免费获得");
    box()->dismiss();

    // The other cards send nothing, the super aim whether owned or not.
    shop->getStrip()->scroll(0, false);
    for (int superAim : {0, 1}) {
        setStock(9, superAim);
        for (int i = 1; i <= 2; ++i) {
            world->tap(cardPoint(shop.get(), i));
        }
    }
    EXPECT_EQ(box(), nullptr);
    EXPECT_TRUE(listener.commands.empty());
    shop->clickItem(2306);
    EXPECT_EQ(box(), nullptr);
}

TEST_F(PopupShopTest, ItSlidesUpAndTheCloseButtonTakesItDown) {
    setStock(8, 0);
    auto shop = PopupShop::create(scene.get(), 20, &listener);
    EXPECT_FALSE(shop->isVisible());
    // Not shown yet: taps are swallowed and do nothing.
    world->tap(cardPoint(shop.get(), 0));
    tapButton(shop->getButtonById(PopupShop::kButtonClose));
    world->advance(0.5);
    EXPECT_EQ(box(), nullptr);
    EXPECT_TRUE(inScene(shop.get()));
    shop->show();
    const float below = shop->getPositionY();
    Sprite* bg = shop->getBackground();
    EXPECT_NEAR(below, -(bg->getPositionY() + bg->getContentSize().height), 0.01f);
    world->advance(0.25);
    EXPECT_GT(shop->getPositionY(), below);
    world->advance(0.3);
    EXPECT_NEAR(shop->getPositionY(), 0, 0.01f);

    tapButton(shop->getButtonById(PopupShop::kButtonClose));
    EXPECT_TRUE(listener.commands.empty());
    world->advance(0.2);
    EXPECT_NEAR(shop->getPositionY(), below, 0.5f);
    EXPECT_TRUE(listener.dismissed.empty());
    world->advance(0.1);
    EXPECT_EQ(listener.dismissed, std::vector<Node*>{shop.get()});
    EXPECT_FALSE(inScene(shop.get()));
}

TEST_F(PopupShopTest, NothingBelowTheShopSeesATouch) {
    auto hud = CountingLayer::create(-3);
    scene->addChild(hud, 5);
    auto shop = open();
    world->tap(Vec2(240, 780));           // above the panel
    world->tap(cardPoint(shop.get(), 1)); // on a card
    world->drag(Vec2(420, 350), Vec2(150, 350), 0.3);
    EXPECT_EQ(hud->began, 0);
}

TEST_F(PopupShopTest, TabletLayoutKeepsThreeCardsAcrossTheScreen) {
    makeWorld(768, 1024);
    auto shop = open();
    EXPECT_EQ(shop->getCardSize(), Size(256, 480));
    EXPECT_NEAR(shop->getStrip()->getContentSize().width, 768, 0.5f);
    EXPECT_EQ(visibility(shop.get()), (std::vector<bool>{true, true, true, false, false, false}));
    world->tap(cardPoint(shop.get(), 0));
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(missingFrameLines(), 0);
}

// The cards' plates, icons and buttons keep inside the panel's white card area, clear of its orange
// border (the area starts 16 of the panel's 480 art units in from either side), on a phone and a tablet.
TEST_F(PopupShopTest, TheRestingCardsKeepInsideThePanelsBorder) {
    for (Size screen : {Size(480, 800), Size(768, 1024)}) {
        SCOPED_TRACE(std::to_string(screen.width));
        makeWorld(static_cast<int>(screen.width), static_cast<int>(screen.height));
        auto shop = open();
        const Sprite* bg = shop->getBackground();
        const Vec2 bgLeft = bg->convertToWorldSpace(Vec2(0, 0));
        const Vec2 bgRight = bg->convertToWorldSpace(Vec2(bg->getContentSize().width, 0));
        const float inset = (bgRight.x - bgLeft.x) * 16 / 480;
        for (int i = 0; i < 3; ++i) {
            PopupShopItem* card = shop->getItems()[static_cast<std::size_t>(i)].get();
            for (const RefPtr<Node>& part : card->getChildren()) {
                const Vec2 from = part->convertToWorldSpace(Vec2(0, 0));
                const Vec2 to = part->convertToWorldSpace(Vec2(part->getContentSize().width, 0));
                EXPECT_GE(std::min(from.x, to.x), bgLeft.x + inset - 0.5f) << "card " << i;
                EXPECT_LE(std::max(from.x, to.x), bgRight.x - inset + 0.5f) << "card " << i;
            }
        }
    }
}

// In a game the shop opens from the pause popup, which is hidden under it until the shop has gone.
TEST_F(PopupShopTest, OverAHiddenPausePopupTheShopTakesTheTouches) {
    auto pause = PopupGamePause::create(scene.get(), 10, &listener);
    pause->show();
    world->advance(0.6);
    pause->setVisible(false);
    auto shop = open();
    tapButton(shop->getButtonById(PopupShop::kButtonClose));
    world->tap(Vec2(240, 100)); // where the pause popup's resume button lies
    world->advance(0.4);
    EXPECT_TRUE(listener.commands.empty());
    EXPECT_EQ(listener.dismissed, std::vector<Node*>{shop.get()});
    EXPECT_EQ(childWithTag(PopupShop::kTag), nullptr);
}

// The card of an item the player has none of says which level earns it: the first quest level not yet won
// whose first win gives it, else the first won one whose later wins still give it, else nothing.
TEST_F(PopupShopTest, EarnTextNamesTheFirstLevelThatStillGivesTheItem) {
    const std::filesystem::path root = testsupport::makeTempDir("shop_levels");
    std::filesystem::create_directories(root / "level");
    const std::string group = "TotalGroup=1\nGroupID=1\nGroupRow=1\nGroupCol=2\nGroupBubbles=\n1 2\n";
    const std::pair<const char*, const char*> levels[] = {
        {"QuestMode1-1", "CompleteAwardFirstTime=3=1\nCompleteAwardRepeat=1|0\n"},
        {"QuestMode1-2", "CompleteAwardFirstTime=2=1|4=1\nCompleteAwardRepeat=1|0.5\n"},
        {"QuestMode1-4", "CompleteAwardFirstTime=2=2\nCompleteAwardRepeat=1|0\n"},
    };
    for (const auto& [name, awards] : levels) {
        std::ofstream(root / "level" / (std::string(name) + ".txt")) << awards << group;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string oldRoot = files->getAssetRoot();
    files->setAssetRoot(root.string());
    GameData* data = GameData::instance();
    const struct {
        std::vector<int> won; // levels of stage 1, counted from 1
        int type;
        const char* text;
    } cases[] = {
        {{}, 2, "通过1-2关获得"},
        {{}, 3, "通过1-1关获得"},
        {{}, 7, ""},
        {{2}, 2, "通过1-4关获得"},
        {{2, 4}, 2, "通过1-2关获得"}, // won again, 1-2 still gives one
        {{1}, 3, ""},                 // its later wins give none
    };
    for (const auto& c : cases) {
        for (int l = 0; l < 10; ++l) {
            const bool won = std::find(c.won.begin(), c.won.end(), l + 1) != c.won.end();
            data->getQuestLevelInfo(0, l)->setStatus(won ? 2 : 1);
        }
        EXPECT_EQ(PopupShop::getEarnText(c.type), c.text)
            << "item " << c.type << ", " << c.won.size() << " won";
    }
    files->setAssetRoot(oldRoot);
}

// Opened for one item, the shop stands with that card on screen and the card says how it is earned.
TEST_F(PopupShopTest, OpenedForAnItemItShowsItsCardWithTheLevelThatEarnsIt) {
    for (const int type : {2, 3, 4}) {
        auto shop = PopupShop::create(scene.get(), 20, &listener);
        shop->focusItem(type);
        shop->show();
        world->advance(0.6);
        for (const auto& card : shop->getItems()) {
            const bool focused = card->getInfo()->getType() == type;
            if (focused) {
                EXPECT_TRUE(card->isVisible()) << type;
                ASSERT_NE(card->getEarnLabel(), nullptr) << type;
                EXPECT_EQ(card->getEarnLabel()->getString(), PopupShop::getEarnText(type));
                EXPECT_FALSE(card->getEarnLabel()->getString().empty())
                    << "a shipped level gives item " << type;
            } else {
                EXPECT_EQ(card->getEarnLabel(), nullptr) << "only the card it was opened for";
            }
        }
        shop->dismiss();
        world->advance(0.1);
    }
    EXPECT_EQ(missingFrameLines(), 0);
}

TEST_F(PopupShopTest, TheKeysWalkTheCardsAndTurnTheStripAtItsEdge) {
    setStock(1, 0);
    auto shop = open();
    KeyFocus focus;
    auto focusedCard = [&] {
        const std::optional<KeyFocusTarget> t = focus.getFocused();
        ScrollGridLayout* strip = shop->getStrip();
        return t ? strip->getItemAt(strip->getParent()->convertToNodeSpace(t->point)) : -1;
    };
    auto settle = [&] {
        for (int i = 0; i < 60; ++i) {
            world->step();
            focus.update();
        }
    };
    focus.show();
    EXPECT_EQ(focusedCard(), 0);
    focus.move(KeyDirection::Right);
    focus.move(KeyDirection::Right);
    EXPECT_EQ(focusedCard(), 2) << "card to card while they are on screen";
    EXPECT_EQ(shop->getStrip()->getTargetScrollGrid(), 0);
    // At the last card on screen the strip moves on by one, and the focus takes the card that came in.
    focus.move(KeyDirection::Right);
    settle();
    EXPECT_EQ(shop->getStrip()->getTargetScrollGrid(), 1);
    EXPECT_EQ(focusedCard(), 3);
    focus.move(KeyDirection::Right);
    focus.move(KeyDirection::Right);
    settle();
    EXPECT_EQ(focusedCard(), 5) << "the drum, last of the six";
    // Past the end the strip stays; the close button is all there is further right, and Down comes back.
    focus.move(KeyDirection::Right);
    settle();
    EXPECT_EQ(shop->getStrip()->getTargetScrollGrid(), 3);
    ASSERT_TRUE(focus.getFocused());
    EXPECT_TRUE(shop->getButtonById(1)->getHitRect().containsPoint(focus.getFocused()->point));
    focus.move(KeyDirection::Down);
    EXPECT_EQ(focusedCard(), 5);
    // Pressed as a finger's tap on the card: the drum's notice.
    focus.press();
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->getText(), "通过1-1关后免费获得");
    focus.page(-1);
    EXPECT_EQ(shop->getStrip()->getTargetScrollGrid(), 3) << "the notice takes the keys while it is open";
}
