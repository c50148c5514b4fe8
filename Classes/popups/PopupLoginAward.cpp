/*
 * Shows the gift of the current streak day and hands it over once. init() picks the gift from the
 * day and refuses a day without one. A click on the take button then follows one of three paths: a
 * notice when the day is already marked, an award card that reports back to this popup as its
 * listener, or a direct gift when no card can be opened. Both giving paths use markDayTaken() to
 * record the day. onExit() cuts the callbacks of popups that may still be open.
 */
#include "popups/PopupLoginAward.h"

#include "anim/AnimSprite.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Scene.h"
#include "popups/PopupAward.h"
#include "popups/PopupMessageBox.h"

using namespace engine;

namespace {
// Indexed by streak day, in step with kSlots. The last two values are award type and count: day 1
// gives three of type 4, day 4 three of type 2.
const PopupLoginAward::LoginGift kGifts[PopupLoginAward::kGiftDays] = {
    {"popup_login_award_aim", "精确瞄准", 4, 1},      {"popup_login_award_surprise", "惊喜礼包", 4, 3},
    {"popup_login_award_bomb", "炸弹泡泡", 3, 1},     {"popup_login_award_rainbow", "彩虹泡泡", 2, 1},
    {"popup_login_award_surprise", "开心礼包", 2, 3},
};
// The day slots drawn on the board: four on the upper row, the fifth below the first.
const Vec2 kSlots[PopupLoginAward::kGiftDays] = {
    {-0.322f, 0.217f}, {-0.108f, 0.217f}, {0.108f, 0.217f}, {0.322f, 0.217f}, {-0.322f, -0.03f},
};
} // namespace

const PopupLoginAward::LoginGift* PopupLoginAward::getLoginGift(int day) {
    // Negative days and day 5 onwards give null. The pointer leads into the static table, so
    // nobody frees it.
    return day >= 0 && day < kGiftDays ? &kGifts[day] : nullptr;
}

Vec2 PopupLoginAward::getHighlightOffset(int day) {
    return day >= 0 && day < kGiftDays ? kSlots[day] : Vec2();
}

RefPtr<PopupLoginAward> PopupLoginAward::create(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    RefPtr<PopupLoginAward> popup(new PopupLoginAward());
    if (!popup->init(scene, zOrder, listener)) {
        return nullptr;
    }
    return popup;
}

bool PopupLoginAward::init(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    // The day is read once and kept for the popup's life. It is checked before initPopup(), so a
    // day without a gift loads no atlas.
    _day = UserRecord::instance()->getContinueDay();
    const LoginGift* gift = getLoginGift(_day);
    if (!gift) {
        ELOG_WARN("no login gift for streak day %d", _day);
        return false;
    }
    if (!initPopup(scene, zOrder, kTouchPriority, listener, {"map_login_award_elements.plist"})) {
        return false;
    }
    const float w = screenWidth();
    const Vec2 c = screenCentre();

    addSprite("popup_login_award_bg", c, 0);

    if (RefPtr<AnimSprite> sprite = AnimSprite::createWithSpriteFrameName(gift->frame)) {
        // Both axes are measured in screen widths, so the layout keeps its shape on taller
        // screens: at w = 480 this is 108.96 left of the centre and 184.8 below it.
        sprite->setPosition(c + Vec2(-0.227f * w, -0.385f * w));
        sprite->setScale(artScale());
        addChild(sprite, 2);
        sprite->playAnim()->rotate(-10, 10, 1, AnimBody::PingPong, 0, AnimBody::Loop);
        _gift = sprite.get();
    }
    if (RefPtr<LabelBMFont> label =
            LabelBMFont::create(gift->title, "font_use_buy_poweritem.fnt", 0, TextAlignment::Center)) {
        // Drawn for a 480-wide board: it grows with the board on wider screens.
        label->setScale(0.55f * artScale());
        label->setPosition(c + Vec2(-0.227f * w, -0.535f * w));
        addChild(label, 6);
        _title = label.get();
    }
    if (RefPtr<AnimSprite> sprite = AnimSprite::createWithSpriteFrameName("popup_login_award_highlight")) {
        // Day 0 at w = 480 lands 154.56 left of the centre and 104.16 above it.
        sprite->setPosition(c + getHighlightOffset(_day) * w);
        sprite->setScale(artScale());
        addChild(sprite, 1);
        sprite->playAnim()->zoom(AnimBody::KZoomAxisXY, 1, 1.1f, 1, AnimBody::PingPong, 0, AnimBody::Loop);
        _highlight = sprite.get();
    }
    createButton(kButtonTake, "popup_login_award_getitem", c + Vec2(0.22f * w, -0.51f * w), 4);

    attachToScene(kTag);
    return true;
}

std::vector<std::pair<int, int>> PopupLoginAward::dayAwards() const {
    const LoginGift* gift = getLoginGift(_day);
    return gift ? std::vector<std::pair<int, int>>{{gift->type, gift->count}}
                : std::vector<std::pair<int, int>>{};
}

void PopupLoginAward::clickItem(int id) {
    if (id != kButtonTake || _taken || _dismissed) {
        return;
    }
    // Set before anything opens, so a second tap is ignored while the card or notice comes up. It
    // is put back only when a direct gift cannot be marked.
    _taken = true;
    UserRecord* record = UserRecord::instance();
    if (record->getAwardInfo(_day)) {
        // A mode-1 notice does not report its closing, so the gift starts its own exit below
        // instead of waiting for the box.
        if (auto box = PopupMessageBox::create(_scene, PopupMessageBox::kTag, "已经领取", 0,
                                               PopupMessageBox::kModeNotice, this)) {
            box->show();
        }
        GameData::instance()->setAlreadyGotLoginAward(true);
        dismissWithEffect();
        return;
    }
    // With the card shown, this popup stays up beneath it until onPopupEventDismiss() closes it.
    if (auto card = PopupAward::create(_scene, kAwardZOrder, dayAwards(), this); card && _scene) {
        // Copied so that the check holds no pointer to this popup, which the card may outlive.
        const int day = _day;
        card->setGiveCheck([day] { return markDayTaken(day); });
        card->show();
        return;
    }
    // Without a card the player still gets the day's gift rather than losing it.
    ELOG_WARN("login gift: award card could not be opened; gift of day %d given directly", _day);
    if (!markDayTaken(_day)) {
        // The popup stays open and the button works again, so the player can retry.
        _taken = false;
        return;
    }
    Utils::saveAwardItems(dayAwards());
    GameData::instance()->setAlreadyGotLoginAward(true);
    dismissWithEffect();
}

bool PopupLoginAward::markDayTaken(int day) {
    // The mark is on disk before the items are given: a mark the disk did not take would let the same
    // gift be taken again after a restart. The player has been told the save failed; the gift waits.
    UserRecord* record = UserRecord::instance();
    if (record->setAwardInfo(day, true)) {
        return true;
    }
    ELOG_WARN("login gift: day %d could not be marked as taken; the gift is kept back until it can", day);
    // Takes back the mark after the failed save, so getAwardInfo() does not report a gift the
    // player never got.
    record->setAwardInfo(day, false);
    return false;
}

int PopupLoginAward::onPopupEventMenuCommand(Node* layer, int command) {
    (void)command;
    // The sender is recognised as the scene's child under the card's tag; a call from another
    // popup returns 0. The value of the command plays no part.
    if (layer && _scene && layer == _scene->getChildByTag(PopupAward::kTag)) {
        UserRecord::instance()->setAwardInfo(_day, true);
        return 1;
    }
    return 0;
}

void PopupLoginAward::onPopupEventDismiss(Node* layer) {
    // Relies on the card reporting before it leaves the scene, the order PopupLayer::dismiss()
    // keeps. Once removed, it would no longer be found by its tag and the gift would stay open.
    if (layer && _scene && layer == _scene->getChildByTag(PopupAward::kTag)) {
        dismissWithEffect();
    }
}

void PopupLoginAward::onExit() {
    // The card or notice opened over the gift may outlive it: they must not call back into it.
    if (_scene) {
        for (int tag : {PopupAward::kTag, PopupMessageBox::kTag}) {
            if (auto* popup = dynamic_cast<PopupLayer*>(_scene->getChildByTag(tag))) {
                // A popup under the same tag may have another listener, which must keep its
                // callbacks.
                if (popup->getListener() == this) {
                    popup->setListener(nullptr);
                }
            }
        }
    }
    PopupLayer::onExit();
}
