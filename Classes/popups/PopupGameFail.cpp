/*
 * Puts the lost level's popup together, slides it up from below and holds taps back until a timer
 * lets them through. init() loads the art, places the heart and the buttons and attaches the popup
 * to the scene, so the opener has only to call show() on what create() returns. The heart starts
 * breaking when the popup enters the scene, independently of show(). show() and its timer write
 * _touchEnabledFlag, and isTouchAccepted() answers with it.
 */
#include "popups/PopupGameFail.h"

#include "anim/AnimSprite.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

RefPtr<PopupGameFail> PopupGameFail::create(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    RefPtr<PopupGameFail> popup(new PopupGameFail());
    if (!popup->init(scene, zOrder, listener)) {
        return nullptr;
    }
    return popup;
}

bool PopupGameFail::init(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    if (!initPopup(scene, zOrder, kTouchPriority, listener, {"map_popup_fail.plist"})) {
        return false;
    }
    const float w = screenWidth();
    const Vec2 c = screenCentre();

    _background = addSprite("popup_fail_bg", c, 0);
    if (RefPtr<AnimSprite> heart = AnimSprite::createWithSpriteFrameName("popup_fail_broken_heart_01")) {
        heart->setPosition(c + Vec2(0, 0.55f * w));
        heart->setScale(artScale());
        addChild(heart, 1);
        _heart = heart.get();
    }
    // The caption is a child of the button and takes on its scale. Dividing the offset by
    // artScale() cancels that part and leaves 0.64: -0.128 w becomes about -0.082 w on screen.
    if (AnimButton* shop = createButton(KCommandShop, "button_shop_p", c + Vec2(0.305f * w, -0.11f * w), 2)) {
        shop->setScale(0.64f * artScale());
        if (RefPtr<AnimSprite> text = AnimSprite::createWithSpriteFrameName("button_shop_p_text")) {
            text->setAnchorPoint(Vec2(0.5f, 0.2f));
            text->setPosition(Vec2(0, -0.128f * w / artScale()));
            shop->addChild(text, 1, 1);
            _shopText = text.get();
        }
    }
    createButton(KCommandReplay, "button_replay_f", c + Vec2(0.2f * w, -0.38f * w), 2);
    createButton(KCommandLevels, "button_level_f", c + Vec2(-0.2f * w, -0.38f * w), 2);

    attachToScene(kTag);
    return true;
}

void PopupGameFail::onEnterTransitionDidFinish() {
    PopupLayer::onEnterTransitionDidFinish();
    startAnimation();
}

// Entering the scene calls this and so may other code; the flag keeps a second call from starting
// the sequence over.
void PopupGameFail::startAnimation() {
    if (!_animationStarted) {
        _animationStarted = true;
        startHeartBreakAnimation();
    }
}

void PopupGameFail::startHeartBreakAnimation() {
    if (_heart) {
        _heart->setupSpriteSequence("popup_fail_broken_heart", 7);
        _heart->playSequence(0.2f, true);
    }
}

void PopupGameFail::show() {
    if (_dismissed) {
        return;
    }
    if (_shopText) {
        _shopText->playAnim()->zoom(AnimBody::KZoomAxisXY, 1, 1.1f, 0.7f, AnimBody::PingPong, 0,
                                    AnimBody::Loop);
    }
    _touchEnabledFlag = false;
    // A timer left by an earlier show() would open the buttons too soon; the second counts from
    // the latest call.
    unschedule("enableTouch");
    scheduleOnce(
        "enableTouch", [this](float) { _touchEnabledFlag = true; }, 1.0f);

    setVisible(true);
    // The scaled background height is just far enough down to start from; without a background the
    // whole screen height serves.
    const float h = _background ? _background->getContentSize().height * artScale() : screenHeight();
    stopAllActions();
    setPosition(getPositionX(), -h);
    runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(getPositionX(), 0))));
}
