// HelperItemWithAlpha — one sprite or label under an animated node, with the opacity it had of its own.
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Sprite.h"

// Fades multiply the remembered opacity, so a half-transparent glow stays half as bright as its owner.
// The item holds its node, so a label that rebuilds its glyphs never leaves an item pointing nowhere;
// the node a body is attached to is not held (its owner holds the body), which keeps the two from
// owning each other.
class HelperItemWithAlpha : public engine::Ref {
public:
    static engine::RefPtr<HelperItemWithAlpha> create();

    engine::Sprite* getSprite() const { return _sprite; }
    // `hold` false for the attached node itself.
    void setSprite(engine::Sprite* sprite, bool hold = true);
    engine::LabelBMFont* getText() const { return _text; }
    void setText(engine::LabelBMFont* text, bool hold = true);
    // Opacity 0..255 at the time the body was attached.
    float getAlpha() const { return _alpha; }
    void setAlpha(float alpha) { _alpha = alpha; }

    // Sets the item's node opacity (the label's when there is one, else the sprite's).
    void applyOpacity(std::uint8_t opacity) const;

private:
    HelperItemWithAlpha() = default;

    engine::Sprite* _sprite = nullptr;
    engine::LabelBMFont* _text = nullptr;
    engine::RefPtr<engine::Node> _hold;
    float _alpha = 255;
};
