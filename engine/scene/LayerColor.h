// LayerColor — a layer that fills its content size with one colour (dims, backdrops, fades).
#pragma once

#include "engine/base/Color.h"
#include "engine/scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    // The colour's alpha becomes the layer's opacity; the size is the window's unless given.
    static RefPtr<LayerColor> create(Color4B color);
    static RefPtr<LayerColor> create(Color4B color, float width, float height);
    bool initWithColor(Color4B color, float width, float height);

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    LayerColor() = default;
};

} // namespace engine
