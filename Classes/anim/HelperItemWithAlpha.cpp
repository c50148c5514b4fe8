/*
 * Keeps one sprite or label to fade, the label taking the opacity when both are set; setSprite and
 * setText share one hold slot, so the later call decides which node is kept alive.
 */
#include "anim/HelperItemWithAlpha.h"

using namespace engine;

RefPtr<HelperItemWithAlpha> HelperItemWithAlpha::create() {
    return RefPtr<HelperItemWithAlpha>(new HelperItemWithAlpha());
}

void HelperItemWithAlpha::setSprite(Sprite* sprite, bool hold) {
    _sprite = sprite;
    _hold = hold ? static_cast<Node*>(sprite) : nullptr;
}

void HelperItemWithAlpha::setText(LabelBMFont* text, bool hold) {
    _text = text;
    _hold = hold ? static_cast<Node*>(text) : nullptr;
}

void HelperItemWithAlpha::applyOpacity(std::uint8_t opacity) const {
    if (_text) {
        _text->setOpacity(opacity);
    } else if (_sprite) {
        _sprite->setOpacity(opacity);
    }
}
