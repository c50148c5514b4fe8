// LayerColor — one solid quad over the content rectangle.
#include "engine/scene/LayerColor.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Stage.h"

namespace engine {

// Builds a layer of one colour and draws it as a single quad. The colour is stored in two parts,
// RGB in _color and alpha in _opacity, and draw joins them again, so later changes to either show
// in the next drawing.
RefPtr<LayerColor> LayerColor::create(Color4B color) {
    Size win = Stage::get()->getWinSize();
    return create(color, win.width, win.height);
}

RefPtr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    RefPtr<LayerColor> l(new LayerColor());
    if (!l->initWithColor(color, width, height)) {
        return nullptr;
    }
    return l;
}

bool LayerColor::initWithColor(Color4B color, float width, float height) {
    if (!Layer::init()) {
        return false;
    }
    _color = Color3B{color.r, color.g, color.b};
    _opacity = color.a;
    // This must follow Layer::init, which sets the window's size and would overwrite the one
    // given.
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (_opacity == 0 || _contentSize.width <= 0 || _contentSize.height <= 0) {
        return;
    }
    float w = _contentSize.width, h = _contentSize.height;
    // Each corner is transformed on its own, so rotation and skew carry through to the quad.
    renderer.drawSolidQuad({nodeToWorld.apply({0, 0}), nodeToWorld.apply({w, 0}), nodeToWorld.apply({0, h}),
                            nodeToWorld.apply({w, h})},
                           Color4B{_color.r, _color.g, _color.b, _opacity});
}

} // namespace engine
