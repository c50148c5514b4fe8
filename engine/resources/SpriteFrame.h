// SpriteFrame — a picture inside a texture: its pixel rectangle, trim offset and untrimmed size.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace engine {

// Measures come in pixels; the design-unit getters divide by the pixel scale (pixels per design unit),
// so an atlas baked at density 2 shows at the same size as one baked at 1.
class SpriteFrame : public Ref {
public:
    // rect: pixels, top-left origin. offset: centre of the trimmed rect minus centre of the untrimmed
    // picture, pixels, y up. originalSize: the untrimmed size in pixels.
    static RefPtr<SpriteFrame> create(Texture* texture, Rect rectInPixels, Vec2 offsetInPixels,
                                      Size originalSizeInPixels, float pixelScale = 1);
    // An untrimmed frame covering a rectangle of the texture.
    static RefPtr<SpriteFrame> create(Texture* texture, Rect rectInPixels, float pixelScale = 1);

    Texture* getTexture() const { return _texture.get(); }
    Rect getRectInPixels() const { return _rect; }
    Vec2 getOffsetInPixels() const { return _offset; }
    Size getOriginalSizeInPixels() const { return _originalSize; }
    float getPixelScale() const { return _scale; }
    // Every pixel of the rectangle is fully opaque (the atlas says so): shown at full opacity it needs
    // no blending.
    bool isOpaque() const { return _opaque; }
    void setOpaque(bool opaque) { _opaque = opaque; }
    // The same in design units.
    Rect getRect() const;
    Vec2 getOffset() const { return _offset / _scale; }
    Size getOriginalSize() const { return _originalSize * (1 / _scale); }

    SpriteFrame() = default;
    bool init(Texture* texture, Rect rectInPixels, Vec2 offsetInPixels, Size originalSizeInPixels,
              float pixelScale);

private:
    RefPtr<Texture> _texture;
    Rect _rect;
    Vec2 _offset;
    Size _originalSize;
    float _scale = 1;
    bool _opaque = false;
};

} // namespace engine
