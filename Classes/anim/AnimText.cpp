/*
 * Creates bitmap-font labels, giving null when their initialisation fails, and advances their
 * animation bodies each frame until none is running; the update then unschedules itself, and
 * playAnim schedules it again.
 */
#include "anim/AnimText.h"

using namespace engine;

RefPtr<AnimText> AnimText::create(const std::string& text, const std::string& fontFile) {
    return create(text, fontFile, 0, TextAlignment::Left, Vec2());
}

RefPtr<AnimText> AnimText::create(const std::string& text, const std::string& fontFile, float width,
                                  TextAlignment alignment, Vec2 imageOffset) {
    RefPtr<AnimText> label(new AnimText());
    if (!label->initWithString(text, fontFile, width, alignment, imageOffset)) {
        return nullptr;
    }
    return label;
}

void AnimText::update(float dt) {
    if (!_anims.step(dt)) {
        unscheduleUpdate();
    }
}
