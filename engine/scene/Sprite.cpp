// Sprite — frame lookup, the trimmed quad and its drawing.
#include "engine/scene/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/resources/SpriteFrameCache.h"

#include <utility>

namespace engine {

// Builds sprites from a frame, a cached frame name or a texture, and turns the current frame into
// one textured quad. The factories that are given a picture meet in createWithSpriteFrame, which
// goes through initWithSpriteFrame to setDisplayFrame, where the frame is held and the content
// size follows it. No geometry is cached: draw asks getLocalQuad for a new quad, so a changed
// frame, flip, tint or opacity shows at the next draw.
RefPtr<Sprite> Sprite::create() {
    return createNode<Sprite>();
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        return nullptr;
    }
    RefPtr<Sprite> s(new Sprite());
    if (!s->initWithSpriteFrame(frame)) {
        return nullptr;
    }
    return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        ELOG_ERROR("Invalid spriteFrameName: %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture) {
    if (!texture) {
        return nullptr;
    }
    return createWithTexture(texture, Rect(Vec2(), texture->getContentSizeInPixels()));
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture, Rect rectInPixels) {
    // The default pixel scale of 1 applies here. A null texture yields no frame and therefore no
    // sprite.
    RefPtr<SpriteFrame> frame = SpriteFrame::create(texture, rectInPixels);
    return frame ? createWithSpriteFrame(frame) : nullptr;
}

bool Sprite::init() {
    return Node::init();
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!init()) {
        return false;
    }
    setDisplayFrame(frame);
    return true;
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    _frame = frame;
    setContentSize(frame ? frame->getOriginalSize() : Size());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame || !_frame) {
        return false;
    }
    // Frames cut separately from one texture are different objects, so they are matched by texture
    // and pixel rectangle; offset, original size and scale are not compared.
    return frame == _frame.get() || (frame->getTexture() == _frame->getTexture() &&
                                     frame->getRectInPixels() == _frame->getRectInPixels());
}

Quad Sprite::getLocalQuad() const {
    Quad q;
    q.color = Color4B{_color.r, _color.g, _color.b, _opacity};
    if (!_frame) {
        return q;
    }
    Size orig = _frame->getOriginalSize();
    Rect rect = _frame->getRect();
    Vec2 off = _frame->getOffset();
    // The offset is measured between centres, y up.
    float x0 = (orig.width - rect.size.width) / 2 + off.x;
    // Half the trimmed-away space, shifted by the offset, gives the lower edge. An original height
    // of 100, a rectangle of 60 and an offset of 5 give y0 = 25 and y1 = 85.
    float y0 = (orig.height - rect.size.height) / 2 + off.y;
    float x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;

    // Texture coordinates divide pixels by pixels, so the frame's scale plays no part in them.
    Size tex = _frame->getTexture()->getContentSizeInPixels();
    Rect px = _frame->getRectInPixels();
    float u0 = px.getMinX() / tex.width, u1 = px.getMaxX() / tex.width;
    float vTop = px.getMinY() / tex.height, vBottom = px.getMaxY() / tex.height;
    // A flip mirrors the picture inside its untrimmed box, trim offset included.
    if (_flipX) {
        // Both new edges depend on both old ones, hence the temporary: 25 and 85 in a width of 100
        // become 15 and 75. Swapping u instead of the corners keeps x0 left of x1, which
        // ProgressTimer needs for its cropping.
        float mirrored0 = orig.width - x1;
        x1 = orig.width - x0;
        x0 = mirrored0;
        std::swap(u0, u1);
    }
    if (_flipY) {
        float mirrored0 = orig.height - y1;
        y1 = orig.height - y0;
        y0 = mirrored0;
        std::swap(vTop, vBottom);
    }
    q.bl = {x0, y0};
    q.br = {x1, y0};
    q.tl = {x0, y1};
    q.tr = {x1, y1};
    q.uvBl = {u0, vBottom};
    q.uvBr = {u1, vBottom};
    q.uvTl = {u0, vTop};
    q.uvTr = {u1, vTop};
    return q;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    // Empty frames (the space of a font) have nothing to show.
    if (!_frame || _opacity == 0 || _frame->getRectInPixels().size.width <= 0 ||
        _frame->getRectInPixels().size.height <= 0) {
        return;
    }
    Texture* texture = _frame->getTexture();
    // An opaque picture at full opacity covers what is under it whatever the blending: skip the blend.
    BlendMode blend = texture->getBlendMode();
    // Only Alpha is replaced; another blend mode may mix in the background even where the picture
    // is opaque.
    if (blend == BlendMode::Alpha && _opacity == 255 && _frame->isOpaque()) {
        blend = BlendMode::Opaque;
    }
    renderer.drawQuad(texture, getLocalQuad().transformed(nodeToWorld), blend);
}

} // namespace engine
