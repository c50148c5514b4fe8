// SelectItem — what the level selection's tiles (a stage's, a level's) share: one animation body, the world
// rectangle they cover, and not being drawn while their page is far from the one shown.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

// What the tiles are made of: pictures from the atlases and bitmap-font labels.
namespace engine {
class LabelBMFont;
class Sprite;
class SpriteFrame;
} // namespace engine
class AnimBody;

class SelectItem : public engine::Node {
public:
    // Its body, made on first use; starts the per-frame update.
    AnimBody* playAnim();
    void stopAnim();
    // The world rectangle the tile covers (centre +- half its size).
    engine::Rect getWorldRect() const;

    void update(float dt) override;

    SelectItem();
    ~SelectItem() override;

private:
    engine::RefPtr<AnimBody> _anim;
};
