/*
 * Builds the pause popup, slides it in and out and passes its button clicks to the listener.
 * init() chooses the way out by the mode of the level being played and attaches the popup to the
 * scene; show() then brings it up from below. A click goes through clickItem() to the listener,
 * and an accepted resume leads on to dismissWithAnimation(). The timer named "dismiss" doubles as
 * the sign that the popup is leaving: while it runs, further clicks and further dismissals are
 * ignored.
 */
#include "popups/PopupGamePause.h"

#include "anim/AnimSprite.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/GameLevelInfo.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {
// The daily challenge offers the way home instead of the level list.
constexpr int kPlayingModeDailyChallenge = 1;
} // namespace

RefPtr<PopupGamePause> PopupGamePause::create(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    RefPtr<PopupGamePause> popup(new PopupGamePause());
    if (!popup->init(scene, zOrder, listener)) {
        return nullptr;
    }
    return popup;
}

// Both x and y offsets are fractions of the screen width, so the layout keeps its proportions on
// taller or shorter screens. On a width of 640 the resume button sits 263 below the centre.
bool PopupGamePause::init(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    if (!initPopup(scene, zOrder, kTouchPriority, listener,
                   {"map_popup_pause.plist", "map_popup_win_bg.plist"})) {
        return false;
    }
    const float w = screenWidth();
    const Vec2 c = screenCentre();

    _background = addSprite("popup_win_bg", c, 0);

    if (RefPtr<AnimSprite> pig = AnimSprite::createWithSpriteFrameName("popup_pause_pig")) {
        pig->setPosition(c + Vec2(-0.35f * w, 0.509375f * w));
        pig->setScale(artScale());
        addChild(pig, 2);
        _pig = pig.get();
    }

    if (RefPtr<LabelBMFont> title =
            LabelBMFont::create("暂停中...", "font_popup_title.fnt", 0, TextAlignment::Center)) {
        title->setAnchorPoint(Vec2(0.5f, 0.5f));
        title->setScale(Utils::getAdaptFontScale(0.9f));
        title->setRotation(-2.4f);
        title->setPosition(c + Vec2(0.0375f * w, 0.4875f * w));
        addChild(title, 1);
    }

    if (AnimButton* shop = createButton(KCommandShop, "button_shop_p", c + Vec2(0, 0.193f * w), 6)) {
        if (RefPtr<AnimSprite> text = AnimSprite::createWithSpriteFrameName("button_shop_p_text")) {
            text->setAnchorPoint(Vec2(0.5f, 0.2f));
            text->setPosition(Vec2(0, -0.128f * w / artScale()));
            shop->addChild(text, 1, 1);
            _shopText = text.get();
        }
    }
    // With no level being played the pointer is null and the popup falls back to the level list
    // button.
    const GameLevelInfo* playing = GameData::instance()->getPlayingLevelInfo();
    if (playing && playing->getMode() == kPlayingModeDailyChallenge) {
        createButton(KCommandHome, "button_home_p", c + Vec2(-0.262f * w, -0.095f * w), 6);
    } else {
        createButton(KCommandLevels, "button_level_p", c + Vec2(-0.262f * w, -0.095f * w), 6);
    }
    createButton(KCommandSetting, "button_setting_p", c + Vec2(0, -0.095f * w), 6);
    createButton(KCommandReplay, "button_replay_p", c + Vec2(0.262f * w, -0.095f * w), 6);
    createButton(KCommandResume, "button_resume_p", c + Vec2(0, -0.411f * w), 6);

    attachToScene(kTag);
    return true;
}

void PopupGamePause::setupLevel(int mainLevel, int subLevel) {
    _mainLevel = mainLevel;
    _subLevel = subLevel;
}

void PopupGamePause::show() {
    if (_dismissed) {
        return;
    }
    if (_pig) {
        _pig->playAnim()->zoom(AnimBody::KZoomAxisXY, 1, 1.1f, 2, AnimBody::PingPong, 0, AnimBody::Loop);
    }
    if (_shopText) {
        _shopText->playAnim()->zoom(AnimBody::KZoomAxisXY, 1, 1.1f, 0.7f, AnimBody::PingPong, 0,
                                    AnimBody::Loop);
    }
    setVisible(true);
    const float h = _background ? _background->getContentSize().height * artScale() : screenHeight();
    // A slide still running would go on moving the layer after the jump to its start position, so
    // it is stopped first.
    stopAllActions();
    setPosition(getPositionX(), -h);
    runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(getPositionX(), 0))));
}

// The slide takes 0.2 s and dismiss() follows at 0.3 s, so the popup is out of sight before it
// goes. The move is relative: a popup caught halfway in still travels its full height down.
void PopupGamePause::dismissWithAnimation() {
    if (_dismissed || isScheduled("dismiss")) {
        return;
    }
    const float h = _background ? _background->getContentSize().height * artScale() : screenHeight();
    stopAllActions();
    runAction(MoveBy::create(0.2f, Vec2(0, -h)));
    scheduleOnce(
        "dismiss", [this](float) { dismiss(); }, 0.3f);
}

void PopupGamePause::clickItem(int id) {
    if (!_listener || isScheduled("dismiss")) {
        return;
    }
    // The listener decides first. Its answer matters only for resume; after other commands the
    // popup stays open here, whatever comes back.
    const int done = _listener->onPopupEventMenuCommand(this, id);
    if (id == KCommandResume && done != 0) {
        dismissWithAnimation();
    }
}

bool PopupGamePause::onTouchBegan(Touch* touch) {
    // The settings popup comes at the same priority and registers later, and equal priorities are
    // served in registration order: a hidden pause popup that claimed touches would starve it.
    if (!isVisible()) {
        // Forgets a press begun while the popup was still visible.
        _pressedIndex = -1;
        return false;
    }
    return PopupLayer::onTouchBegan(touch);
}
