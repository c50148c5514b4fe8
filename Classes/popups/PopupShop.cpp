/*
 * Builds a panel of item cards that slides up over a scene, and turns taps on it into commands.
 * init lays out the background, the strip and the close button, then fills the strip from the
 * store's items. The strip reports back the centres of its cells, from which the cards are placed,
 * and the cell that was clicked, which may become a command for clickItem. Both callbacks rely on
 * _items having the same order as the strip's cells. focusItem needs the cards made by init.
 */
#include "popups/PopupShop.h"

#include "app/Utils.h"
#include "data/GameData.h"
#include "data/GameLevelInfo.h"
#include "data/PowerItemInfo.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "level/GameLevelProfile.h"
#include "popups/PopupMessageBox.h"
#include "popups/PopupShopItem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace engine;

namespace {
constexpr int kTypeDrum = 1;
constexpr int kTypeAdvanceAim = 8;
// Added to an item type this gives the KCommandFree ids: 2304 + 1 = 2305 for the drum, 2304 + 8 =
// 2312 for the aim. The header's constants must change along with it.
constexpr int kFreeCommandBase = 2304;
constexpr int kVisibleCards = 3;

// Both indices count from 0, so stage 1, level 2 reads "通过2-3关获得".
std::string earnText(int stage, int level) {
    char text[64];
    std::snprintf(text, sizeof text, "通过%d-%d关获得", stage + 1, level + 1);
    return text;
}
} // namespace

const std::vector<int>& PopupShop::getShopItemTypes() {
    // The feature items bracket the strip: the refraction aim first, the drum last.
    static const std::vector<int> types = {8, 9, 2, 3, 4, 1};
    return types;
}

RefPtr<PopupShop> PopupShop::create(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    RefPtr<PopupShop> shop(new PopupShop());
    if (!shop->init(scene, zOrder, listener)) {
        return nullptr;
    }
    return shop;
}

bool PopupShop::init(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    if (!initPopup(scene, zOrder, kTouchPriority, listener, {"map_shop_elements.plist"})) {
        return false;
    }
    const float w = screenWidth();
    const Vec2 p = screenCentre() - Vec2(0, 0.4f * w);
    // At a width of 480 a card is 160 by 300, so three cards fill the width.
    _cardSize = Size(w / 3, 0.625f * w);

    _background = addSprite("shop_bg", p, 0);
    // p is the middle of the panel's bottom edge; hiddenY counts on the background's y being that
    // edge.
    if (_background) {
        _background->setAnchorPoint(Vec2(0.5f, 0));
    }
    const float stripWidth = _background ? _background->getContentSize().width * artScale() : w;

    RefPtr<ScrollGridLayout> strip = ScrollGridLayout::create();
    strip->setPosition(0, p.y);
    strip->setContentSize(Size(stripWidth, _cardSize.height));
    strip->setDelegate(this);
    strip->setScrollVar(true, true);
    addChild(strip, 1);
    _strip = strip.get();
    populateShopItem();

    createButton(kButtonClose, "shop_button_close", p + Vec2(0.434375f * w, 0.78125f * w), 4);

    attachToScene(kTag);
    return true;
}

void PopupShop::populateShopItem() {
    if (!_strip) {
        return;
    }
    for (const auto& card : _items) {
        card->removeFromParent(true);
    }
    _items.clear();
    GameData* data = GameData::instance();
    for (int type : getShopItemTypes()) {
        PowerItemInfo* item = data->getPowerItemInfo(type);
        if (!item) {
            ELOG_WARN("shop: the store has no power item of type %d", type);
            continue;
        }
        if (RefPtr<PopupShopItem> card = PopupShopItem::create(this, _cardSize, item)) {
            _strip->addChild(card, 0);
            _items.push_back(card);
        }
    }
    // The grid is sized by the cards made, not the types listed, so a type skipped above leaves no
    // empty cell and cell i stays _items[i].
    _strip->initGrid(1, static_cast<int>(_items.size()), 1, kVisibleCards, Vec2(), _cardSize.width,
                     _cardSize.height, 0, 0, kStripTouchPriority);
    _strip->relayout();
}

void PopupShop::onGridLayoutUpdated(ScrollGridLayout*, const std::vector<Vec2>& centres) {
    const std::size_t n = std::min(centres.size(), _items.size());
    for (std::size_t i = 0; i < n; ++i) {
        // A card is placed by its bottom edge, so a centre at y 150 puts a 300 high card at y 0.
        _items[i]->setPositionAndUpdateVisibility(centres[i] - Vec2(0, _cardSize.height / 2));
    }
}

void PopupShop::onGridItemClicked(ScrollGridLayout*, int index) {
    if (!isTouchAccepted() || index < 0 || static_cast<std::size_t>(index) >= _items.size()) {
        return;
    }
    PopupShopItem* card = _items[static_cast<std::size_t>(index)].get();
    if (!card->isAvailable()) {
        return;
    }
    const int type = card->getInfo()->getType();
    // The whole card acts as its free button; the other items have nothing to claim, so a tap on
    // them ends here.
    if (type == kTypeDrum || type == kTypeAdvanceAim) {
        card->playButtonClickEffect();
        clickItem(kFreeCommandBase + type);
    }
}

void PopupShop::clickItem(int command) {
    if (isClosing()) {
        return;
    }
    const char* notice = nullptr;
    switch (command) {
    case kButtonClose:
        dismissWithAnimation();
        return;
    case KCommandFreeDrum:
        notice = "通过1-1关后免费获得";
        break;
    case KCommandFreeAdvanceAim:
        notice = "通过1-2关后免费获得";
        break;
    default:
        return;
    }
    // The box is created on the scene and keeps this shop as its listener, a tie that onExit has
    // to cut.
    if (auto box = PopupMessageBox::create(_scene, PopupMessageBox::kTag, notice, 0,
                                           PopupMessageBox::kModeNotice, this)) {
        box->show();
    }
}

void PopupShop::focusItem(int type) {
    for (std::size_t i = 0; i < _items.size(); ++i) {
        if (_items[i]->getInfo()->getType() != type) {
            continue;
        }
        // std::clamp needs a low bound no greater than the high one: two cards would give 2 - 3 =
        // -1, raised here to 0.
        const int last = std::max(0, static_cast<int>(_items.size()) - kVisibleCards);
        if (_strip) {
            // Of six cards, index 4 scrolls to 3 and stands in the middle; indices 0 and 5 are
            // clamped to 0 and 3 and stand at the edges.
            _strip->scroll(std::clamp(static_cast<int>(i) - kVisibleCards / 2, 0, last), false);
            // A keys player finds the ring on the card the shop opened for.
            _strip->setKeyPreferredCell(static_cast<int>(i));
        }
        _items[i]->setEarnText(getEarnText(type));
        return;
    }
}

// Returns at the first uncompleted level that awards the item and only remembers a completed one,
// so a finished 1-3 gives way to an unfinished 2-1.
std::string PopupShop::getEarnText(int type) {
    GameData* data = GameData::instance();
    // Looking at the level files must not disturb the game being played.
    RandomDrawsUndone keep;
    int repeatStage = -1, repeatLevel = -1;
    for (int s = 0; s < GameData::kQuestStageCount; ++s) {
        for (int l = 0; l < GameData::kQuestLevelsPerStage; ++l) {
            GameLevelInfo* record = data->getQuestLevelInfo(s, l);
            RefPtr<GameLevelProfile> level =
                record ? GameLevelProfile::createWithFileName(record->getProfile()) : nullptr;
            if (!level) {
                continue;
            }
            const bool complete = record->getStatus() == 2;
            for (const auto& [item, count] : level->getFirstTimeAward()) {
                if (item != type || count <= 0) {
                    continue;
                }
                if (!complete) {
                    return earnText(s, l);
                }
                // The repeat award must round to at least one item: 2 at a factor of 0.2 is 0.4,
                // which rounds to 0 and does not count.
                if (repeatStage < 0 && std::lround(count * level->getAwardRepeatFactor2()) > 0) {
                    repeatStage = s;
                    repeatLevel = l;
                }
            }
        }
    }
    return repeatStage < 0 ? std::string() : earnText(repeatStage, repeatLevel);
}

float PopupShop::hiddenY() const {
    if (!_background) {
        return -screenHeight();
    }
    // Brings the background's top edge to y 0: with its bottom at 100 and a scaled height of 400
    // the panel goes to -500.
    return -(_background->getPositionY() + _background->getContentSize().height * artScale());
}

void PopupShop::show() {
    if (_dismissed) {
        return;
    }
    setVisible(true);
    stopAllActions();
    setPosition(getPositionX(), hiddenY());
    runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(getPositionX(), 0))));
}

void PopupShop::dismissWithAnimation() {
    if (isClosing()) {
        return;
    }
    stopAllActions();
    runAction(MoveTo::create(0.2f, Vec2(getPositionX(), hiddenY())));
    // The pending timer is also what isClosing() tests, so from here on further taps and a second
    // close are ignored. It outlasts the slide, so the panel is out of sight before it is
    // dismissed.
    scheduleOnce(
        "dismiss", [this](float) { dismiss(); }, 0.3f);
}

void PopupShop::onExit() {
    // A notice still open must not call back into a shop that is gone.
    if (_scene) {
        if (auto* box = dynamic_cast<PopupLayer*>(_scene->getChildByTag(PopupMessageBox::kTag))) {
            // Message boxes share one tag, so the box found may belong to another listener, which
            // must keep it.
            if (box->getListener() == this) {
                box->setListener(nullptr);
            }
        }
    }
    PopupLayer::onExit();
}
