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

#include <algorithm>
#include <cmath>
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

// How a texture coordinate becomes a texel, shared by the fill and what describes its sampling.
// 16.16 fixed point, bounded so that no sum of a row can overflow (a picture squeezed to nothing maps a
// pixel to an absurd number of texels; any such value samples the picture's edge all the same).
inline std::int64_t toFixed(double v, double bound) {
    // Rounded half away from zero, as llround rounds, without its call: within the bound (at most 2^52)
    // the truncation and the fraction left are exact.
    const double x = std::clamp(v * 65536.0, -bound, bound);
    if (std::isnan(x)) {
        return std::llround(x); // a coordinate that is not a number samples as it always did
    }
    std::int64_t i = static_cast<std::int64_t>(x);
    const double rest = x - static_cast<double>(i);
    i += rest >= 0.5 ? 1 : rest <= -0.5 ? -1 : 0;
    return i;
}

inline int clampTexel(std::int64_t fixed, int lo, int hi) {
    return static_cast<int>(std::min<std::int64_t>(hi, std::max<std::int64_t>(lo, fixed >> 16)));
}

// Where an upright quad's pixels read their picture, exactly as the fill reads it: the pixels whose
// centres it holds (columns x0..x1 and rows y0..y1; none when x0 > x1 or y0 > y1) and the texel each of
// those columns and rows reads. Equal samplings of one picture draw equal pixels, so a frame that redraws
// only its changed tiles can compare these rather than the corners: a picture that moves or breathes by
// less than a texel's worth changes nothing where no pixel reads another texel.
struct UprightSampling {
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    // The texel column that pixel column x reads, and the texel row that pixel row y reads.
    int texelColumn(int x) const { return clampTexel(uAtZero + x * uStep, uMin, uMax); }
    int texelRow(int y) const {
        const double yc = y + 0.5;
        return clampTexel(
            toFixed(static_cast<double>(v0) + static_cast<double>(dvdy) * yc + 0.5 * dvdx, 0x1p52), vMin,
            vMax);
    }

    // Texel columns in 16.16 fixed point at pixel column 0 and per column; the rows' map; the texels the
    // quad keeps to.
    std::int64_t uAtZero = 0, uStep = 0;
    float v0 = 0, dvdx = 0, dvdy = 0;
    int uMin = 0, uMax = 0, vMin = 0, vMax = 0;
};
// Fills `out` for a quad whose corners make an upright rectangle of some size, drawn from a picture of
// textureW x textureH texels (0 x 0: a plain colour) that is not turned on it; false for any other quad.
bool sampleUpright(const Corners& q, int textureW, int textureH, UprightSampling& out);

} // namespace engine::softfill
