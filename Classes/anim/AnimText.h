// AnimText — a bitmap-font label with the same queue of animation bodies as AnimSprite.
#pragma once

#include "anim/Animated.h"
#include "engine/scene/LabelBMFont.h"

#include <string>

class AnimText : public Animated<engine::LabelBMFont> {
public:
    // Automatic width, left aligned, no image offset. Null when the font cannot be loaded.
    static engine::RefPtr<AnimText> create(const std::string& text, const std::string& fontFile);
    static engine::RefPtr<AnimText> create(const std::string& text, const std::string& fontFile, float width,
                                           engine::TextAlignment alignment, engine::Vec2 imageOffset);

    void update(float dt) override;

    AnimText() = default;
};
