/*
 * Gives a bitmap-font label an animation queue and a delayed removal. playAnim() schedules the
 * update, which steps the queue and unschedules itself when no body is running.
 */
#include "anim/AnimText.h"

using namespace engine;

namespace {
const char* const kDestroyTimer = "destroyAfterDelay";
}

RefPtr<AnimText> AnimText::create(const std::string& text, const std::string& fontFile) {
    return create(text, fontFile, 0, TextAlignment::Left, Vec2());
}

RefPtr<AnimText> AnimText::create(const std::string& text, const std::string& fontFile, float width,
                                  TextAlignment alignment, Vec2 imageOffset) {
    RefPtr<AnimText> label(new AnimText());
    // On failure the only reference is dropped on return, which frees the half-built label.
    if (!label->initWithString(text, fontFile, width, alignment, imageOffset)) {
        return nullptr;
    }
    return label;
}

AnimBody* AnimText::playAnim() {
    AnimBody* body = _anims.makeFirstCurrent(this);
    scheduleUpdate();
    return body;
}

// Makes body 0 current without scheduling the update, so use playAnim() to have new channels
// driven.
AnimBody* AnimText::getAnim() {
    return _anims.makeFirstCurrent(this);
}

AnimBody* AnimText::attachAnim() {
    return _anims.append(this);
}

void AnimText::stopAnim() {
    unscheduleUpdate();
    _anims.stop();
}

void AnimText::destroyAfterDelay(float seconds) {
    // Clears a pending removal so that only the latest delay counts.
    unschedule(kDestroyTimer);
    scheduleOnce(
        kDestroyTimer,
        [this](float) {
            setVisible(false);
            // May be the last reference: nothing of this label is touched afterwards.
            removeFromParent(true);
        },
        seconds);
}

void AnimText::update(float dt) {
    if (!_anims.step(dt)) {
        unscheduleUpdate();
    }
}
