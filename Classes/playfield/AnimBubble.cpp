/*
 * Plays an animation on a bubble: playAnim creates and attaches the body on first use and
 * schedules updates, which run until the body's Update returns false or stopAnim clears it.
 */
#include "playfield/AnimBubble.h"

#include "anim/AnimBody.h"

using namespace engine;

AnimBubble::AnimBubble() = default;
AnimBubble::~AnimBubble() = default;

RefPtr<AnimBubble> AnimBubble::create(int type) {
    RefPtr<AnimBubble> bubble(new AnimBubble());
    if (!bubble->init(type)) {
        return nullptr;
    }
    return bubble;
}

AnimBody* AnimBubble::playAnim() {
    if (!_anim) {
        _anim = AnimBody::create();
        _anim->attach(this, true);
    }
    // Needed on repeat calls too, because update unschedules itself once the animation ends.
    scheduleUpdate();
    return _anim.get();
}

void AnimBubble::stopAnim() {
    unscheduleUpdate();
    if (_anim) {
        _anim->clearAnimation();
    }
}

void AnimBubble::update(float dt) {
    if (!_anim || !_anim->Update(dt)) {
        unscheduleUpdate();
    }
}
