// SpriteFrame — validation of frame measures against the texture.
#include "engine/resources/SpriteFrame.h"

#include "engine/base/Log.h"

namespace engine {

// Builds a frame from a texture and pixel measures, correcting what it can instead of refusing.
// Both create overloads end in init, which settles the scale, cuts the rectangle to the texture
// and stores the results in pixels; a null texture is the one input that yields null. The scale is
// applied only when a design-unit getter such as getRect is called.
RefPtr<SpriteFrame> SpriteFrame::create(Texture* texture, Rect rectInPixels, Vec2 offsetInPixels,
                                        Size originalSizeInPixels, float pixelScale) {
    RefPtr<SpriteFrame> f(new SpriteFrame());
    if (!f->init(texture, rectInPixels, offsetInPixels, originalSizeInPixels, pixelScale)) {
        return nullptr;
    }
    return f;
}

RefPtr<SpriteFrame> SpriteFrame::create(Texture* texture, Rect rectInPixels, float pixelScale) {
    return create(texture, rectInPixels, Vec2(), rectInPixels.size, pixelScale);
}

bool SpriteFrame::init(Texture* texture, Rect rectInPixels, Vec2 offsetInPixels, Size originalSizeInPixels,
                       float pixelScale) {
    if (!texture) {
        return false;
    }
    // The negated test also catches NaN, which a plain <= 0 would let through to the divisions in
    // the getters.
    if (!(pixelScale > 0)) {
        ELOG_WARN("SpriteFrame: pixel scale %g is not positive, 1 used", pixelScale);
        pixelScale = 1;
    }
    Size tex = texture->getContentSizeInPixels();
    // A rectangle reaching outside the texture would sample outside [0, 1]; keep it inside.
    float x0 = std::clamp(rectInPixels.getMinX(), 0.0f, tex.width);
    float y0 = std::clamp(rectInPixels.getMinY(), 0.0f, tex.height);
    // Using x0 as the lower bound keeps the width from going negative: a span of 120 to 150 on a
    // 100 wide texture gives 100 to 100, width 0.
    float x1 = std::clamp(rectInPixels.getMaxX(), x0, tex.width);
    float y1 = std::clamp(rectInPixels.getMaxY(), y0, tex.height);
    Rect clamped(x0, y0, x1 - x0, y1 - y0);
    if (!(clamped == rectInPixels)) {
        ELOG_WARN("SpriteFrame: rectangle {%g,%g,%g,%g} reaches outside its %gx%g texture",
                  rectInPixels.origin.x, rectInPixels.origin.y, rectInPixels.size.width,
                  rectInPixels.size.height, tex.width, tex.height);
    }
    _texture = texture;
    _rect = clamped;
    _offset = offsetInPixels;
    _originalSize = Size(std::max(originalSizeInPixels.width, clamped.size.width),
                         std::max(originalSizeInPixels.height, clamped.size.height));
    _scale = pixelScale;
    return true;
}

Rect SpriteFrame::getRect() const {
    return Rect(_rect.origin / _scale, _rect.size * (1 / _scale));
}

} // namespace engine
