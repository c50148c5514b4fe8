// SoftwareFill — draws textured, tinted quads straight into 32-bit pixels, for frames the CPU fills.
//
// Every pixel's colour follows from its own place alone (whether its centre lies inside the quad, and
// the texel under that centre), never from where drawing started: a quad drawn clipped to any rectangle
// gives exactly the pixels it gives drawn whole, which is what lets a frame redraw only its changed
// tiles. Quads that share an edge share no pixel (each pixel on the edge belongs to one of them), so
// tiled and sliced pictures show no seam and no doubled blend. Texels are sampled nearest.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/Texture.h"

#include <cstdint>

namespace engine::softfill {

// Pixels packed 0xAARRGGBB (as SDL's ARGB8888 and, ignoring alpha, RGB888), `pitch` in pixels.
struct Pixels {
    std::uint32_t* data = nullptr;
    int pitch = 0, width = 0, height = 0;
};

// A clip rectangle in pixels: x0 <= x < x1, y0 <= y < y1.
struct Clip {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One quad: corners in pixels (y down) with their texture coordinates in [0, 1].
struct Corners {
    Vec2 bl, br, tl, tr;
    Vec2 uvBl, uvBr, uvTl, uvTr;
};

// Draws a quad of `texture` (null: the plain colour) into `target` inside `clip`, its texels multiplied
// by `color`, combined with what is there as `blend` says.
void drawQuad(const Pixels& target, const Clip& clip, const Pixels* texture, const Corners& q, Color4B color,
              BlendMode blend);
// The same pixels the plain way: every pixel blended one by one and every texel clamped, none of the
// fast paths (runs read straight through, four pixels at a time, rows copied). The fast fill is held to
// it pixel for pixel.
void drawQuadPlain(const Pixels& target, const Clip& clip, const Pixels* texture, const Corners& q,
                   Color4B color, BlendMode blend);

} // namespace engine::softfill
