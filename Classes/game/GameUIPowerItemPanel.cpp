/*
 * Builds and drives a fan of three item buttons with count badges that slides out from a corner
 * arrow and back. init lays it out once from the screen width and keeps the open positions, which
 * the slides, the instant placement and the hidden state reuse. A touch passes through
 * handleTouchBegin, which remembers the pressed button, to handleTouchEnd, which hands that
 * button's id to clickItem; the id then either toggles showHidePanel or goes to GameUIListener.
 * _shown sets both the toggle's direction and the size of the touch area. setPowerItem must fill a
 * slot before refreshPowerItemUI can find its type.
 */
#include "game/GameUIPowerItemPanel.h"

#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "game/GameUILayer.h"
#include "game/GameUIListener.h"

#include <cmath>
#include <cstdio>
#include <numbers>

using namespace engine;

namespace {
// The frame list and its texture are cached under separate names, so releaseAtlas needs both.
const char* const kAtlasPlist = "map_power_items_panel.plist";
const char* const kAtlasTexture = "map_power_items_panel.pvr.ccz";
const char* const kCountFont = "font_medium_black.fnt";
const char* const kHideTimer = "hideItems";
// Fan radius as a share of the screen width; the panel is a square of 2.5 radii around the corner.
constexpr float kRadius = 0.41875f;
constexpr float kPanelSize = 2.5f;
// Angles of the three item slots on the fan, from the top down.
constexpr float kSlotAngles[] = {77, 45, 13};
constexpr float kItemScale = 1.2f;
// Offsets are shares of the screen width. At a width of 640 a badge sits 26 right of and 26 below
// its button's centre, and the arrow 30 left of and 30 above the fan's centre.
constexpr float kBadgeOffset = 0.040625f;
constexpr float kArrowOffset = 0.046875f;
// Badge numbers sit a little below the badge's centre to look centred in the round picture.
constexpr float kNumberDrop = 0.00625f;
constexpr float kPlusDrop = 0.009375f;
// Seconds between one slot's start and the next: the slots set off at 0, 0.05 and 0.1.
constexpr float kStagger = 0.05f;
// The number shown for an unlimited item.
constexpr int kUnlimitedCount = 99;
} // namespace

RefPtr<GameUIPowerItemPanel> GameUIPowerItemPanel::create() {
    return createNode<GameUIPowerItemPanel>();
}

GameUIPowerItemPanel::~GameUIPowerItemPanel() = default;

bool GameUIPowerItemPanel::init() {
    if (!Node::init()) {
        return false;
    }
    // The frames must be in the cache before the sprites below are made by name, and onEnter comes
    // too late for that.
    loadAtlas();
    const float W = Utils::getScreenAdaptSize();
    const float r = kRadius * W;
    // At a width of 640 the radius is 268, the side 670 and the centre (335, 335).
    setContentSize(Size(kPanelSize * r, kPanelSize * r));
    const Vec2 c(kPanelSize * r / 2, kPanelSize * r / 2);
    _centre = c;
    // The pictures grow with the screen like the fan's radius does (hit rectangles by hand).
    const float k = GameUILayer::getArtScale();

    _background = Sprite::createWithSpriteFrameName("power_items_panel_bg");
    if (_background) {
        _background->setScale(k);
        // The picture's bottom-right corner is pinned to the centre, so it spreads up and to the
        // left like the fan.
        _background->setAnchorPoint(Vec2(1, 0));
        _background->setPosition(c);
        addChild(_background, 0);
    }

    _arrowButton = AnimButton::create();
    _arrowButton->setScale(k);
    _arrowButton->setContent(kCommandToggle, Sprite::createWithSpriteFrameName("power_items_panel_arrow_bg"));
    _arrowButton->resizeHitRect(k);
    _arrowButton->setPosition(c);
    addChild(_arrowButton, 1);
    _arrow = AnimSprite::createWithSpriteFrameName("power_items_panel_arrow");
    if (_arrow) {
        _arrow->setScale(k);
        _arrow->setPosition(c + Vec2(-kArrowOffset * W, kArrowOffset * W));
        addChild(_arrow, 2);
    }

    // The order fixes the touch indices: 0 is the arrow and slot i is i + 1. The pointers are raw
    // and stay valid because _arrowButton and _itemButtons own the buttons for the panel's
    // lifetime.
    _buttons.push_back(_arrowButton.get());
    for (int i = 0; i < kSlotCount; ++i) {
        const float a = kSlotAngles[i] * std::numbers::pi_v<float> / 180;
        // The cosine is negated because the fan opens leftwards. With a radius of 268, slot 0 at
        // 77 degrees lies about 60 left and 261 up, while slot 2 at 13 degrees lies about 261 left
        // and 60 up.
        _openPositions[i] = c + Vec2(-std::cos(a) * r, std::sin(a) * r);
        _badgePositions[i] = _openPositions[i] + Vec2(kBadgeOffset * W, -kBadgeOffset * W);

        auto button = AnimButton::create();
        button->setScale(kItemScale * k);
        // This id and picture hold until setPowerItem gives the slot its item.
        button->setContent(kCommandUseItem | 0,
                           Sprite::createWithSpriteFrameName("power_item_rainbow_panel"));
        button->resizeHitRect(k);
        button->setPosition(_openPositions[i]);
        addChild(button, 3);
        _itemButtons[i] = button;
        _buttons.push_back(button.get());

        auto badge = AnimSprite::createWithSpriteFrameName("power_items_panel_count_bg");
        // A badge or label that can't be made leaves its slot null and init carries on, so users
        // of _countBadges and _countLabels have to check.
        if (badge) {
            badge->setScale(k);
            badge->setPosition(_badgePositions[i]);
            badge->setTag(1);
            addChild(badge, 4);
            auto label = LabelBMFont::create("0", kCountFont);
            if (label) {
                label->setAnchorPoint(Vec2(0.5f, 0.5f));
                label->setTag(1);
                badge->addChild(label, 5);
                _countLabels[i] = label;
            }
            _countBadges[i] = badge;
        }
    }
    _openSize = getContentSize();
    // Read after the arrow's hit rectangle was resized above, so the shut panel takes touches over
    // the area the arrow really has on screen.
    _closedSize = _arrowButton->getLocalHitRect().size;
    _touchedButton = -1;
    for (int i = 0; i < kSlotCount; ++i) {
        // A count of 0 puts "+" on each badge until an item is set.
        refreshPowerItemCount(i, 0);
    }
    return true;
}

// The flag makes repeated calls harmless: init loads, the first onEnter finds the work done, and
// an onEnter after an onExit loads again. A failed load leaves the flag false, so the next call
// retries.
void GameUIPowerItemPanel::loadAtlas() {
    if (!_atlasLoaded) {
        _atlasLoaded = SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAtlasPlist);
    }
}

void GameUIPowerItemPanel::releaseAtlas() {
    if (_atlasLoaded) {
        _atlasLoaded = false;
        TextureCache::getInstance()->removeTextureForKey(kAtlasTexture);
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kAtlasPlist);
    }
}

void GameUIPowerItemPanel::onEnter() {
    Node::onEnter();
    loadAtlas();
}

void GameUIPowerItemPanel::onExit() {
    Node::onExit();
    releaseAtlas();
}

AnimButton* GameUIPowerItemPanel::getItemButton(int slot) const {
    return slot >= 0 && slot < kSlotCount ? _itemButtons[slot].get() : nullptr;
}

AnimSprite* GameUIPowerItemPanel::getCountBadge(int slot) const {
    return slot >= 0 && slot < kSlotCount ? _countBadges[slot].get() : nullptr;
}

LabelBMFont* GameUIPowerItemPanel::getCountLabel(int slot) const {
    return slot >= 0 && slot < kSlotCount ? _countLabels[slot].get() : nullptr;
}

PowerItemInfo* GameUIPowerItemPanel::getItem(int slot) const {
    return slot >= 0 && slot < kSlotCount ? _items[slot].get() : nullptr;
}

Vec2 GameUIPowerItemPanel::getOpenPosition(int slot) const {
    return slot >= 0 && slot < kSlotCount ? _openPositions[slot] : Vec2();
}

// The slot keeps a reference to `info`, which later refreshes read for type and count. The
// button's id becomes 0x300 | type, for example 0x302 for type 2, so types have to stay below
// 0x100 to leave the command bits readable.
void GameUIPowerItemPanel::setPowerItem(int slot, PowerItemInfo* info) {
    if (slot < 0 || slot >= kSlotCount || !info) {
        ELOG_WARN("GameUIPowerItemPanel: no item for slot %d", slot);
        return;
    }
    _items[slot] = info;
    AnimButton* button = _itemButtons[slot].get();
    auto icon = Sprite::createWithSpriteFrameName("power_item_" + info->getIcon() + "_panel");
    if (icon) {
        button->setContent(kCommandUseItem | info->getType(), icon);
        // Icons may differ in size, so the hit rectangle is set again for the new one.
        button->resizeHitRect(GameUILayer::getArtScale());
    } else {
        // Without an icon the old picture stays, but the id must still change or a tap would ask
        // for the previous item.
        button->setId(kCommandUseItem | info->getType());
    }
    refreshPowerItemCount(slot, _unlimitedCounts ? kUnlimitedCount : info->getCount());
}

// Shows exactly the `n` it is given and doesn't look at _unlimitedCounts; the callers choose
// between 99 and the real count. Zero and negative numbers both give "+".
void GameUIPowerItemPanel::refreshPowerItemCount(int slot, int n) {
    LabelBMFont* label = getCountLabel(slot);
    AnimSprite* badge = getCountBadge(slot);
    if (!label || !badge) {
        return;
    }
    // The label lives inside the grown badge: its scale and drop are measured on the screen.
    const float k = GameUILayer::getArtScale();
    const float W = Utils::getScreenAdaptSize();
    const Size bs = badge->getContentSize();
    const Vec2 centre(bs.width / 2, bs.height / 2);
    if (n > 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", n);
        label->setString(text);
        // Dividing by k cancels the badge's own scale, which the label inherits. At a width of 640
        // and a k of 2 the drop of 4 becomes 2 inside the badge, and 4 again on screen.
        label->setScale(Utils::getAdaptFontScale(0.6f) / k);
        label->setPosition(centre - Vec2(0, kNumberDrop * W / k));
    } else {
        // Nothing left: the badge invites the player to get more.
        label->setString("+");
        label->setScale(Utils::getAdaptFontScale(0.8f) / k);
        label->setPosition(centre - Vec2(0, kPlusDrop * W / k));
    }
}

// A type that no slot shows is ignored, so callers may report any item change. The lookup matches
// filled slots only, which is why _items[slot] needs no null check.
void GameUIPowerItemPanel::refreshPowerItemUI(int itemType) {
    const int slot = getItemIdxByType(itemType);
    if (slot < 0) {
        return;
    }
    refreshPowerItemCount(slot, _unlimitedCounts ? kUnlimitedCount : _items[slot]->getTotalCount());
}

void GameUIPowerItemPanel::setPowerItemCountUnlimited() {
    // Set for good: nothing here clears it, so a later setPowerItem or refreshPowerItemUI shows 99
    // too.
    _unlimitedCounts = true;
    for (int i = 0; i < kSlotCount; ++i) {
        refreshPowerItemCount(i, kUnlimitedCount);
    }
}

// The lowest slot wins if two hold the same type.
int GameUIPowerItemPanel::getItemIdxByType(int itemType) const {
    for (int i = 0; i < kSlotCount; ++i) {
        if (_items[i] && _items[i]->getType() == itemType) {
            return i;
        }
    }
    return -1;
}

void GameUIPowerItemPanel::hideAllItems() {
    // Whatever slide was still running ends here: a shut fan rests at its open places, out of sight.
    for (int i = 0; i < kSlotCount; ++i) {
        // Animations stop before the position is set, otherwise a running slide could move the
        // button away again.
        _itemButtons[i]->stopAnim();
        _itemButtons[i]->getAnim()->setPos(_openPositions[i]);
        _itemButtons[i]->setVisible(false);
        if (_countBadges[i]) {
            _countBadges[i]->stopAnim();
            _countBadges[i]->getAnim()->setPos(_badgePositions[i]);
            _countBadges[i]->setVisible(false);
        }
    }
}

void GameUIPowerItemPanel::showHidePanel(bool open, bool animate) {
    // Changes before any slide starts, so a tap during the animation already toggles the other way
    // and the touch area already has its new size.
    _shown = open;
    // A close that is still fading must not hide the fan that has just opened again.
    unschedule(kHideTimer);
    if (_background) {
        _background->setVisible(open);
    }
    if (_arrow) {
        const float to = open ? 180.0f : 0.0f;
        if (animate) {
            AnimBody* body = _arrow->playAnim();
            // Turning from the current angle lets a toggle in mid-turn reverse without a jump.
            body->rotate(_arrow->getRotation(), to, 0.2f, AnimBody::Linear, 0, AnimBody::Hold);
        } else {
            // A turn still running would override the angle set next.
            _arrow->getAnim()->clearAnimation();
            _arrow->getAnim()->setRotation(to);
        }
    }

    for (int i = 0; i < kSlotCount; ++i) {
        AnimButton* button = _itemButtons[i].get();
        AnimSprite* badge = _countBadges[i].get();
        const float delay = kStagger * static_cast<float>(i);
        if (open) {
            button->setVisible(true);
            if (badge) {
                badge->setVisible(true);
            }
            if (animate) {
                AnimBody* b = button->playAnim();
                b->clearAnimation();
                b->fade(0, 1, 0.2f, AnimBody::Linear, 0, AnimBody::Hold);
                // Button and badge both start at the fan's centre and share one delay, so they
                // travel as a pair. The last slot arrives after 0.1 + 0.3 = 0.4 seconds.
                b->move(_centre, _openPositions[i], 0.3f, AnimBody::OutBack, Vec2(), AnimBody::Hold);
                b->setDelay(-1, delay);
                if (badge) {
                    AnimBody* g = badge->playAnim();
                    g->clearAnimation();
                    g->fade(0, 1, 0.2f, AnimBody::Linear, 0, AnimBody::Hold);
                    g->move(_centre, _badgePositions[i], 0.3f, AnimBody::OutBack, Vec2(), AnimBody::Hold);
                    g->setDelay(-1, delay);
                }
            } else {
                button->getAnim()->setPos(_openPositions[i]);
                // An earlier animated close faded the button to 0, so moving it into place alone
                // wouldn't bring it back into sight.
                button->getAnim()->setAlpha(1);
                if (badge) {
                    badge->getAnim()->setPos(_badgePositions[i]);
                    badge->getAnim()->setAlpha(1);
                }
            }
        } else if (animate) {
            AnimBody* b = button->playAnim();
            b->clearAnimation();
            b->fade(1, 0, 0.2f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
            b->move(_openPositions[i], _centre, 0.2f, AnimBody::Linear, Vec2(), AnimBody::Hold);
            b->setDelay(-1, delay);
            if (badge) {
                AnimBody* g = badge->playAnim();
                g->clearAnimation();
                g->fade(1, 0, 0.2f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
                g->move(_badgePositions[i], _centre, 0.2f, AnimBody::Linear, Vec2(), AnimBody::Hold);
                g->setDelay(-1, delay);
            }
        }
    }
    if (!open) {
        if (animate) {
            // The last slot finishes closing after 0.1 + 0.2 = 0.3 seconds, so 0.6 lets every
            // slide end before hideAllItems puts the buttons back at their open places. A longer
            // slide or stagger must stay below this time.
            scheduleOnce(
                kHideTimer, [this](float) { hideAllItems(); }, 0.6f);
        } else {
            hideAllItems();
        }
    }
}

void GameUIPowerItemPanel::clickItem(int id) {
    if (id == kCommandToggle) {
        showHidePanel(!_shown, true);
        return;
    }
    // Both bits of 0x300 must be set, so an id with only one of them is ignored.
    if ((id & kCommandUseItem) == kCommandUseItem) {
        GameUIListener* game = GameUIListener::instance();
        // A refused item (none left, or one already in use) leaves the fan open for another choice.
        if (game && game->onMenuCommand(id) != 0) {
            showHidePanel(false, true);
        }
    }
}

// The rectangle is centred on the anchor's world position, which is the fan's centre when the
// anchor is the middle of the content.
Rect GameUIPowerItemPanel::getTouchArea() const {
    const Size size = _shown ? _openSize : _closedSize;
    const Vec2 anchor = convertToWorldSpace(getAnchorPointInPoints());
    return Rect(anchor.x - size.width / 2, anchor.y - size.height / 2, size.width, size.height);
}

bool GameUIPowerItemPanel::handleTouchBegin(Touch* touch) {
    _touchedButton = -1;
    if (!touch) {
        return false;
    }
    const Vec2 p = touch->getLocation();
    // Checked before the buttons, because the item buttons keep their open positions while the fan
    // is shut; the small closed area keeps touches there from reaching them.
    if (!getTouchArea().containsPoint(p)) {
        return false;
    }
    const int hit = Utils::hitTestButtons(p, _buttons);
    if (hit < 0) {
        return false;
    }
    _touchedButton = hit;
    _buttons[hit]->click(1.3f, 0.2f);
    return true;
}

void GameUIPowerItemPanel::handleTouchEnd(Touch* touch) {
    const int pressed = _touchedButton;
    // Cleared before clickItem runs, so one press can give at most one command.
    _touchedButton = -1;
    if (pressed < 0 || !touch) {
        return;
    }
    // The finger must lift over the button it pressed; sliding off cancels the press.
    if (Utils::hitTestButtons(touch->getLocation(), _buttons) == pressed) {
        clickItem(_buttons[pressed]->getId());
    }
}
