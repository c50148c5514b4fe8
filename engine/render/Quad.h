// Quad — one textured, tinted rectangle (any affine shape) as the renderer receives it.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

// Corners in world design units (y up) with their texture coordinates in [0, 1] (v down, as in the
// picture), and the colour the texels are multiplied by (tint and opacity).
struct Quad {
    Vec2 bl, br, tl, tr;
    Vec2 uvBl{0, 1}, uvBr{1, 1}, uvTl{0, 0}, uvTr{1, 0};
    Color4B color;
    constexpr bool operator==(const Quad&) const = default;

    // The same quad with its corners moved by a transform.
    constexpr Quad transformed(const AffineTransform& t) const {
        Quad q = *this;
        q.bl = t.apply(bl);
        q.br = t.apply(br);
        q.tl = t.apply(tl);
        q.tr = t.apply(tr);
        return q;
    }
};

} // namespace engine
