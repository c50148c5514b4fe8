/*
 * Slides in a bar with a text label and a bird, holds them on screen, then slides them out and
 * dismisses the popup. show() picks the text and bird frame, and from there each timer callback
 * schedules the next while _state moves from created through entering, shown and leaving to gone.
 * Types from KNoticeComplete up add fireworks and leave by themselves; the others stay until a
 * touch. _bar, _bird and _label are plain pointers to child nodes and stay null when a child could
 * not be made, so they are tested before use.
 */
#include "popups/PopupLevelNotice.h"

#include "anim/AnimSprite.h"
#include "anim/AnimText.h"
#include "app/AudioController.h"
#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Scene.h"

#include <cstdio>

using namespace engine;

namespace {
constexpr int kFireworkCount = 5;

void playSound(const char* name) {
    if (AudioController* audio = AudioController::instace()) {
        audio->playSfx(name);
    }
}
} // namespace

RefPtr<PopupLevelNotice> PopupLevelNotice::create(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    RefPtr<PopupLevelNotice> popup(new PopupLevelNotice());
    if (!popup->init(scene, zOrder, listener)) {
        return nullptr;
    }
    return popup;
}

bool PopupLevelNotice::init(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    if (!initPopup(scene, zOrder, kTouchPriority, listener, {"map_popup_level_notice.plist"})) {
        return false;
    }
    const float w = screenWidth();
    const Vec2 c = screenCentre();

    if (RefPtr<AnimSprite> bar = AnimSprite::createWithSpriteFrameName("popup_level_notice_bar")) {
        bar->setPosition(c);
        bar->setScale(artScale());
        // Hidden until onScheduleEntry(), otherwise the bar would be seen at its resting place
        // during the 0.6 s before it slides in.
        bar->setVisible(false);
        addChild(bar, 0);
        _bar = bar.get();
        if (RefPtr<AnimText> label = AnimText::create("", "font_popup_notice.fnt")) {
            label->setAnchorPoint(Vec2(0, 0.5f));
            // The label is a child of the bar and inherits its scale, so that scale is divided
            // out: with a font scale of 0.6 and an art scale of 2 the label gets 0.3 and still
            // appears at 0.6.
            label->setScale(Utils::getAdaptFontScale(0.6f) / artScale());
            const float k = artScale();
            // Child positions are in the bar's unscaled units, hence the division by k: for w =
            // 640 and k = 2, x is 132.8 here and 265.6 on screen.
            label->setPosition(Vec2(0.415f * w / k, bar->getContentSize().height / 2 + 0.005f * w / k));
            bar->addChild(label, 2);
            _label = label.get();
        }
    }
    // Set even without a bar, because the fireworks fall back on this height.
    _barPlace = c;

    // The bird starts on the empty bubble frame when the game's bubble atlas is there; show() gives it
    // its real frame either way.
    SpriteFrame* blank = SpriteFrameCache::getInstance()->spriteFrameByName("bubble_none");
    RefPtr<AnimSprite> bird = blank ? AnimSprite::createWithSpriteFrame(blank) : createNode<AnimSprite>();
    if (bird) {
        bird->setPosition(c + Vec2(-0.3f * w, 0.015625f * w));
        bird->setScale(artScale());
        bird->setVisible(false);
        addChild(bird, 0);
        _bird = bird.get();
    }
    _birdPlace = c + Vec2(-0.3f * w, 0.015625f * w);

    attachToScene(kTag);
    return true;
}

const std::string& PopupLevelNotice::getText() const {
    // The method returns a reference, so the empty result needs an object that outlives the call.
    static const std::string none;
    return _label ? _label->getString() : none;
}

float PopupLevelNotice::barHeight() const {
    return _bar ? _bar->getContentSize().height * artScale() : 0;
}

float PopupLevelNotice::birdWidth() const {
    return _bird ? _bird->getContentSize().width * artScale() : 0;
}

void PopupLevelNotice::show(int type, int targetCondition, int shots) {
    if (_dismissed) {
        return;
    }
    _type = type;
    char text[128];
    const char* birdFrame = "popup_level_notice_bird_target";
    float labelScale = 0.6f;
    // A range test, since the target may be added to the base value: 1281 is a complete notice as
    // well.
    if (type >= KNoticeComplete) {
        std::snprintf(text, sizeof text, "%s", "耶！目标达成！");
        birdFrame = "popup_level_notice_bird_complete";
        labelScale = 0.8f;
    } else if (type == KNoticeScore) {
        std::snprintf(text, sizeof text, "使用%d个泡泡\n获得%d分！", shots, targetCondition);
    } else if (type == KNoticeChallenge) {
        // The challenge pays one bomb for every 80 rows cleared, as its guide says.
        std::snprintf(text, sizeof text, "%s", "消除80行送炸弹！");
    } else {
        // Takes KNoticeClearAll and every other value below 1280 not matched above. The show()
        // without arguments also ends here, with 0 shots in the text.
        std::snprintf(text, sizeof text, "使用%d个泡泡\n消除所有泡泡！", shots);
    }
    if (_label) {
        _label->setString(text);
        // Set again on each show(), because the complete text uses 0.8 where init() assumed 0.6.
        _label->setScale(Utils::getAdaptFontScale(labelScale) / artScale());
    }
    if (_bird) {
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(birdFrame)) {
            _bird->setDisplayFrame(frame);
        } else {
            ELOG_ERROR("Invalid spriteFrameName: %s", birdFrame);
        }
    }
    _state = KStateCreated;
    setVisible(true);
    // A second show() before the entry has run drops the pending one, so the 0.6 s start afresh
    // with the new text.
    unschedule("entry");
    scheduleOnce(
        "entry", [this](float) { onScheduleEntry(); }, 0.6f);
}

void PopupLevelNotice::onScheduleEntry() {
    const float h = screenHeight();
    if (_bar) {
        _bar->setVisible(true);
        // Starts a full bar height above the top edge, so no part of the bar shows before it drops
        // to its place.
        _bar->playAnim()->move(Vec2(_barPlace.x, h + barHeight()), _barPlace, 0.7f, AnimBody::OutBack, Vec2(),
                               AnimBody::Hold);
    }
    if (_bird) {
        _bird->setVisible(true);
        AnimBody* body = _bird->playAnim();
        // Only the starting tilt depends on the type; both kinds of notice settle at -10.
        const float from = isCompleteNotice() ? -40.0f : -55.0f;
        body->move(Vec2(-birdWidth(), _birdPlace.y), _birdPlace, 0.5f, AnimBody::OutBack, Vec2(),
                   AnimBody::Hold);
        body->rotate(from, -10, 3.5f, AnimBody::OutElastic, 0.15f, AnimBody::Hold);
        body->setDelay(-1, 0.8f);
    }
    _state = KStateEntering;
    // Matches the bird's 0.8 s delay plus its 0.5 s slide. Until then the state is KStateEntering
    // and dismissWithAnimation() ignores touches.
    scheduleOnce(
        "entryFinished", [this](float) { onScheduleEntryFinished(); }, 1.3f);
}

void PopupLevelNotice::onScheduleEntryFinished() {
    _state = KStateShown;
    if (!isCompleteNotice()) {
        return; // a start notice waits for a tap
    }
    _fireworksLeft = kFireworkCount;
    // The first volley goes off at once and takes the counter from 5 to 4; the timer covers the
    // rest, as one firing plus 3 repeats.
    onScheduleFirework();
    if (_fireworksLeft > 0) {
        schedule(
            "firework", [this](float) { onScheduleFirework(); }, 0.25f,
            static_cast<unsigned int>(_fireworksLeft - 1), 0.25f);
    }
    // The volleys take about a second, so they are over before this timer ends the notice. A touch
    // may start the exit sooner.
    scheduleOnce(
        "exit", [this](float) { onScheduleExit(); }, 2.5f);
}

void PopupLevelNotice::onScheduleFirework() {
    if (_fireworksLeft <= 0) {
        unschedule("firework");
        return;
    }
    const int k = kFireworkCount - _fireworksLeft;
    --_fireworksLeft;
    const float w = screenWidth();
    // Spreads the volleys evenly from 25 units inside the left edge to 25 inside the right: for w
    // = 640, k = 0 to 4 gives 25, 172.5, 320, 467.5 and 615. The divisor 4 is kFireworkCount - 1
    // and must change with it.
    const float x = (w - 50) * static_cast<float>(k) / 4 + 25;
    const float barY = _bar ? _bar->getPositionY() : _barPlace.y;
    Utils::playFireworkEffect(this, Vec2(x, barY + barHeight() / 2 + 0.0625f * w), 3);
    Utils::playFireworkEffect(this, Vec2(x, barY - barHeight() / 2 - 0.046875f * w), 3);
    playSound("level_complete_firework");
}

void PopupLevelNotice::onScheduleExit() {
    // Reached from the timer or from a touch; a timer still pending must not start the exit a
    // second time.
    unschedule("exit");
    const float h = screenHeight();
    if (_bird) {
        _bird->playAnim()->move(_bird->getPosition(), Vec2(-birdWidth(), _bird->getPositionY()), 0.5f,
                                AnimBody::InBack, Vec2(), AnimBody::HideAtEnd);
    }
    if (_bar) {
        AnimBody* body = _bar->playAnim();
        body->move(_bar->getPosition(), Vec2(_bar->getPositionX(), h + barHeight()), 0.5f, AnimBody::InBack,
                   Vec2(), AnimBody::HideAtEnd);
        // The bar waits for the bird to leave: bird from 0 to 0.5 s, bar from 0.5 to 1 s, and the
        // dismissal at 1.3 s follows both.
        body->setDelay(AnimBody::KChannelMove, 0.5f);
    }
    _state = KStateLeaving;
    scheduleOnce(
        "leave",
        [this](float) {
            // Set before dismiss(), so that code run by the dismissal already reads KStateGone.
            _state = KStateGone;
            dismiss();
        },
        1.3f);
}

void PopupLevelNotice::dismissWithAnimation() {
    // Also makes repeated touches harmless, as the first one moves the state on to KStateLeaving.
    if (_state != KStateShown) {
        return;
    }
    unschedule("exit");
    onScheduleExit();
    playSound("button_click");
}

void PopupLevelNotice::collectKeyTargets(std::vector<KeyFocusTarget>& out) const {
    if (_state != KStateShown || !_bar || !isReadyForKeys()) {
        return;
    }
    KeyFocusTarget bar;
    bar.rect = worldRectOf(_bar);
    bar.point = Vec2(bar.rect.getMidX(), bar.rect.getMidY());
    out.push_back(bar);
}

void PopupLevelNotice::onPopupTouchBegan(Vec2) {
    // The touch point does not matter: a touch beside the bar counts too.
    dismissWithAnimation();
}
