// Sprite — a node that shows one sprite frame, tinted, faded and flipped, as a single quad.
#pragma once

#include "engine/render/Quad.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/scene/Node.h"

#include <string>

namespace engine {

class Sprite : public Node {
public:
    // A sprite with no picture (draws only its children).
    static RefPtr<Sprite> create();
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    // Looks the frame up in the sprite-frame cache; logs "Invalid spriteFrameName: %s" and gives null
    // when there is none.
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name);
    // The whole texture, or a pixel rectangle of it (top-left origin); one pixel is one design unit.
    static RefPtr<Sprite> createWithTexture(Texture* texture);
    static RefPtr<Sprite> createWithTexture(Texture* texture, Rect rectInPixels);

    bool init() override;
    bool initWithSpriteFrame(SpriteFrame* frame);

    // Shows another frame; the content size becomes the frame's untrimmed size. Null clears the picture.
    void setDisplayFrame(SpriteFrame* frame);
    // True when the frame is the one shown (or one of the same texture and rectangle).
    bool isFrameDisplayed(SpriteFrame* frame) const;
    SpriteFrame* displayFrame() const { return _frame.get(); }
    Texture* getTexture() const { return _frame ? _frame->getTexture() : nullptr; }

    // The quad in the sprite's own space: the trimmed picture placed inside the untrimmed size, with
    // flips, the texture coordinates and the tint times the opacity.
    Quad getLocalQuad() const;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    Sprite() { _anchorPoint = Vec2(0.5f, 0.5f); }

private:
    RefPtr<SpriteFrame> _frame;
};

} // namespace engine
