/*
 * Wraps one content node with a tap area and a lazily created animation body. playAnim() schedules
 * the per-frame update, and update() unschedules itself once the body has nothing left to run, so
 * each new animation has to go through playAnim() to be driven.
 */
#include "anim/AnimButton.h"

#include "app/AudioController.h"

using namespace engine;

RefPtr<AnimButton> AnimButton::create() {
    return createNode<AnimButton>();
}

void AnimButton::setContent(int id, Node* node) {
    _id = id;
    removeAllChildren(true);
    _content = node;
    _hitRect = Rect();
    if (node) {
        addChild(node);
        const Size s = node->getContentSize();
        // Content of 80 by 40 gives (-40, -20, 80, 40).
        _hitRect = Rect(-s.width / 2, -s.height / 2, s.width, s.height);
    }
    _enable = true;
    // Fades (the dimming of a disabled button) must reach the new content, not the old one.
    if (_anim) {
        _anim->attach(this, true);
    }
}

// Works on the current rectangle, so repeated calls compound. A factor of 1.5 turns (-40, -20, 80,
// 40) into (-60, -30, 120, 60).
void AnimButton::resizeHitRect(float factor) {
    const float w = _hitRect.size.width * factor;
    const float h = _hitRect.size.height * factor;
    _hitRect = Rect(_hitRect.getMidX() - w / 2, _hitRect.getMidY() - h / 2, w, h);
}

Rect AnimButton::getHitRect() const {
    if (!isVisible() || !_enable) {
        return Rect();
    }
    const Vec2 anchorInWorld = convertToWorldSpaceAR(Vec2());
    // Only moved to world space, not scaled, so the click pulse does not change the tap area.
    return Rect(_hitRect.origin + anchorInWorld, _hitRect.size);
}

void AnimButton::click(float scale, float duration) {
    // The ping-pong ends on its start factor of 1, which is the attached scale, so no hold is
    // needed.
    playAnim()->zoom(AnimBody::KZoomAxisXY, 1, scale, duration, AnimBody::PingPong, 0, AnimBody::Once);
    if (AudioController* audio = AudioController::instace()) {
        audio->playSfx("button_click");
    }
}

AnimBody* AnimButton::getAnim() {
    if (!_anim) {
        _anim = AnimBody::create();
        _anim->attach(this, true);
    }
    return _anim.get();
}

AnimBody* AnimButton::playAnim() {
    AnimBody* body = getAnim();
    scheduleUpdate();
    return body;
}

void AnimButton::stopAnim() {
    unscheduleUpdate();
    if (_anim) {
        _anim->clearAnimation();
    }
}

void AnimButton::update(float dt) {
    if (!_anim || !_anim->Update(dt)) {
        unscheduleUpdate();
    }
}
