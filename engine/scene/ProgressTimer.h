// ProgressTimer — shows the part of a sprite that a percentage reveals, growing as a bar.
#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

class ProgressTimer : public Node {
public:
    enum class Type { Bar };

    // The timer takes the sprite's size; the sprite is drawn by the timer, not added as a child.
    static RefPtr<ProgressTimer> create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    void setType(Type t) { _type = t; }
    Type getType() const { return _type; }
    // Where the bar grows from, in the sprite's normalised space ((0, 0.5) grows from the left edge).
    void setMidpoint(Vec2 m);
    Vec2 getMidpoint() const { return _midpoint; }
    // How much each axis follows the percentage: (1, 0) grows horizontally only; an axis at 0 is shown whole.
    void setBarChangeRate(Vec2 r);
    Vec2 getBarChangeRate() const { return _barChangeRate; }
    // 0..100 (clamped).
    void setPercentage(float p);
    float getPercentage() const { return _percentage; }
    Sprite* getSprite() const { return _sprite.get(); }
    void setSprite(Sprite* sprite);
    // The tint and opacity are the sprite's.
    void setColor(Color3B c) override;
    void setOpacity(std::uint8_t o) override;

    // The revealed part of the sprite in normalised coordinates: min and max corners.
    void getRevealedBounds(Vec2& min, Vec2& max) const;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    ProgressTimer() { _anchorPoint = Vec2(0.5f, 0.5f); }

private:
    RefPtr<Sprite> _sprite;
    Type _type = Type::Bar;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1, 1};
    float _percentage = 0;
};

} // namespace engine
