// BaseBubble — a sprite whose picture follows from its bubble type; every bubble on screen is one.
#pragma once

#include "engine/scene/Sprite.h"

class BaseBubble : public engine::Sprite {
public:
    static engine::RefPtr<BaseBubble> create(int type);

    using engine::Sprite::init;
    // Shows the type's base frame; false when the atlas has no such frame (logged).
    virtual bool init(int type);

    // Stores the type and shows Utils::getBubbleFrameName(type); a missing frame is logged and the
    // picture is left as it was.
    virtual void setType(int type);
    int getType() const { return _type; }

    BaseBubble() = default;

protected:
    int _type = 0;
};
