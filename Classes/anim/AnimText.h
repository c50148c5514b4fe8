// AnimText — a bitmap-font label with the same queue of animation bodies as AnimSprite.
#pragma once

#include "anim/AnimBodyQueue.h"
#include "engine/scene/LabelBMFont.h"

#include <string>

class AnimText : public engine::LabelBMFont {
public:
    // Automatic width, left aligned, no image offset. Null when the font cannot be loaded.
    static engine::RefPtr<AnimText> create(const std::string& text, const std::string& fontFile);
    static engine::RefPtr<AnimText> create(const std::string& text, const std::string& fontFile, float width,
                                           engine::TextAlignment alignment, engine::Vec2 imageOffset);

    // As for AnimSprite: body 0 current and the update restarted.
    AnimBody* playAnim();
    AnimBody* getAnim();
    // Null until playAnim or getAnim made body 0.
    AnimBody* attachAnim();
    void stopAnim();
    AnimBody* getCurrentAnim() const { return _anims.current(); }
    std::size_t getAnimCount() const { return _anims.size(); }
    // Hides the label and removes it from its parent after `seconds`; a later call replaces an earlier.
    void destroyAfterDelay(float seconds);

    void update(float dt) override;

    AnimText() = default;

private:
    AnimBodyQueue _anims;
};
