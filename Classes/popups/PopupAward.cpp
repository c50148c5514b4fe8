#include "popups/PopupAward.h"

#include "app/AudioController.h"
#include "app/ScreenFlow.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/PowerItemInfo.h"
#include "engine/actions/ActionComposite.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "popups/PopupGameWin.h"

#include <cstdio>

using namespace engine;

namespace {
constexpr const char* kFont = "font_use_buy_poweritem.fnt";
// Seconds between accepting and the card starting to shrink, so the player sees the button go dead.
constexpr float kCloseDelay = 1.0f;
// A full turn of the rays takes this long.
constexpr float kRayTurnSeconds = 10.0f;

// In a game the card hands the item over ("领取"); on the menus it only confirms ("确定").
bool isGameSceneRunning() {
    Director* director = Director::peekInstance();
    Scene* running = director ? director->getRunningScene() : nullptr;
    return running && running->getChildByTag(KScreenTagGame) != nullptr;
}
} // namespace

RefPtr<PopupAward> PopupAward::create(Scene* scene, int zOrder, const AwardList& awards,
                                      PopupEventDelegate* listener) {
    RefPtr<PopupAward> popup(new PopupAward());
    if (!popup->init(scene, zOrder, awards, listener)) {
        return nullptr;
    }
    return popup;
}

bool PopupAward::init(Scene* scene, int zOrder, const AwardList& awards, PopupEventDelegate* listener) {
    if (!initPopup(scene, zOrder, kTouchPriority, listener, {"map_popup_win_award.plist"})) {
        return false;
    }
    _awards = awards;
    const float w = screenWidth();
    const Vec2 c = screenCentre() + Vec2(0, 20);

    addSprite("popup_win_award_bg", c, 0);
    for (int i = 0; i < kRayCount; ++i) {
        if (Sprite* ray = addSprite("popup_win_award_light", c, -1)) {
            ray->setAnchorPoint(Vec2(0.5f, 0));
            ray->setRotation(45.0f * static_cast<float>(i));
            _rays[static_cast<std::size_t>(i)] = ray;
        }
    }
    if (!_awards.empty()) {
        buildFirstAward(c, w);
    }
    createButton(kButtonAccept, isGameSceneRunning() ? "popup_win_award_get" : "popup_win_award_ok",
                 c + Vec2(0, -0.27f * w), 2);

    attachToScene(kTag);
    return true;
}

void PopupAward::buildFirstAward(Vec2 c, float w) {
    const auto [type, count] = _awards.front();
    const PowerItemInfo* item = GameData::instance()->getPowerItemInfo(type);
    if (!item) {
        ELOG_WARN("award card: unknown power item type %d", type);
        return;
    }
    _icon = addSprite("power_item_" + item->getIcon(), c + Vec2(-0.236f * w, -0.035f * w), 1);

    if (item->isConsumable()) {
        char text[32];
        std::snprintf(text, sizeof text, "%d个", count);
        if (RefPtr<LabelBMFont> label = LabelBMFont::create(text, kFont, 0, TextAlignment::Center)) {
            label->setScale(Utils::getAdaptFontScale(0.5f));
            label->setPosition(c + Vec2(-0.236f * w, -0.18f * w));
            addChild(label, 1);
            _countLabel = label.get();
        }
    }
    if (RefPtr<LabelBMFont> label = LabelBMFont::create(item->getName(), kFont, 0, TextAlignment::Center)) {
        label->setScale(Utils::getAdaptFontScale(0.75f));
        label->setPosition(c + Vec2(0, 0.105f * w));
        addChild(label, 1);
        _nameLabel = label.get();
    }
    if (RefPtr<LabelBMFont> label = LabelBMFont::create(item->getDesp(), kFont, 0, TextAlignment::Left)) {
        label->setAnchorPoint(Vec2(0, 0.5f));
        // Drawn for a 480-wide card: it grows with the card on wider screens.
        label->setScale(0.7f * artScale());
        label->setPosition(c + Vec2(-0.091f * w, -0.035f * w));
        addChild(label, 1);
        _despLabel = label.get();
    }
}

void PopupAward::registerAwardOpener() {
    PopupGameWin::setAwardPopupOpener([](Scene* scene, int zOrder, const AwardList& awards,
                                         bool alreadyStored, PopupEventDelegate* listener) -> Node* {
        if (!scene) {
            return nullptr;
        }
        RefPtr<PopupAward> card = create(scene, zOrder, awards, listener);
        if (card) {
            // A level's first-win items are stored with the win itself; the card only shows them.
            card->setAlreadyStored(alreadyStored);
        }
        if (!card) {
            return nullptr;
        }
        card->show();
        // The scene holds the card from here on.
        return card.get();
    });
}

void PopupAward::show() {
    if (_dismissed) {
        return;
    }
    for (Sprite* ray : _rays) {
        if (ray) {
            ray->stopAllActions();
            ray->runAction(RepeatForever::create(RotateBy::create(kRayTurnSeconds, 360)));
        }
    }
    PopupLayer::show();
}

void PopupAward::clickItem(int id) {
    if (_accepted || _dismissed) {
        return;
    }
    if (_giveCheck && !_giveCheck()) {
        return;
    }
    _accepted = true;
    if (!_alreadyStored) {
        Utils::saveAwardItems(_awards);
    }
    // Whoever opened the card, the day's gift counts as collected: no login gift for the rest of today.
    GameData::instance()->setAlreadyGotLoginAward(true);
    if (AudioController* audio = AudioController::instace()) {
        audio->playSfx("purchase_success");
    }
    for (const auto& button : _buttons) {
        button->setEnable(false);
    }
    scheduleOnce(
        "close", [this](float) { dismissWithEffect(); }, kCloseDelay);
    // The login gift marks its day only now that the items are in the stock.
    if (_listener) {
        _listener->onPopupEventMenuCommand(this, id);
    }
}
