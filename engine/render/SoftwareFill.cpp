// SoftwareFill — quads as two triangles, each row's span found from the pixel centres alone, texels
// nearest, blended in 32-bit pixels.
#include "engine/render/SoftwareFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::softfill {
namespace {

inline std::uint32_t div255(std::uint32_t v) {
    return (v + 1 + (v >> 8)) >> 8; // exact for every product of two bytes
}

// Texel coordinates as an affine function of the pixel centre.
struct TexelMap {
    float u0 = 0, dudx = 0, dudy = 0, v0 = 0, dvdx = 0, dvdy = 0;
    int uMin = 0, uMax = 0, vMin = 0, vMax = 0;
};

// The affine map through three corners and their texel coordinates; false when they are in one line.
bool mapThrough(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 t0, Vec2 t1, Vec2 t2, TexelMap& m) {
    const double ax = p1.x - p0.x, ay = p1.y - p0.y, bx = p2.x - p0.x, by = p2.y - p0.y;
    const double det = ax * by - bx * ay;
    if (std::fabs(det) < 1e-3) { // a sliver that no pixel centre can tell apart from a line
        return false;
    }
    const double du1 = t1.x - t0.x, du2 = t2.x - t0.x, dv1 = t1.y - t0.y, dv2 = t2.y - t0.y;
    const double dudx = (du1 * by - du2 * ay) / det, dudy = (du2 * ax - du1 * bx) / det;
    const double dvdx = (dv1 * by - dv2 * ay) / det, dvdy = (dv2 * ax - dv1 * bx) / det;
    m.dudx = static_cast<float>(dudx);
    m.dudy = static_cast<float>(dudy);
    m.dvdx = static_cast<float>(dvdx);
    m.dvdy = static_cast<float>(dvdy);
    m.u0 = static_cast<float>(t0.x - dudx * p0.x - dudy * p0.y);
    m.v0 = static_cast<float>(t0.y - dvdx * p0.x - dvdy * p0.y);
    return true;
}

// Where the texel coordinates of a row stand at column 0 (the centre of the row at yc), and what a column
// adds, in 16.16 fixed point: a pixel's texel is decided by its own column and row alone.
inline std::int64_t uAtColumnZero(const TexelMap& m, double yc) {
    return toFixed(static_cast<double>(m.u0) + static_cast<double>(m.dudy) * yc + 0.5 * m.dudx, 0x1p52);
}
inline std::int64_t vAtColumnZero(const TexelMap& m, double yc) {
    return toFixed(static_cast<double>(m.v0) + static_cast<double>(m.dvdy) * yc + 0.5 * m.dvdx, 0x1p52);
}
inline std::int64_t uPerColumn(const TexelMap& m) {
    return toFixed(m.dudx, 0x1p40);
}
inline std::int64_t vPerColumn(const TexelMap& m) {
    return toFixed(m.dvdx, 0x1p40);
}

// An upright picture shown within a hair of a texel a pixel (a picture kept at the frame's scale, its
// side rounded to whole texels) is read exactly a texel a pixel from its left and top edges: no texel is
// skipped or read twice across it, and runs of texels can be copied as they are. Only a quad whose drift
// over its whole side stays under a quarter texel is snapped, and the rule looks at the quad alone, so a
// quad cut by a clip still gives the pixels it gives whole.
void snapToTexelAPixel(TexelMap& m, const Corners& q) {
    if (m.dudy != 0 || m.dvdx != 0) {
        return;
    }
    const double width = std::fabs(static_cast<double>(q.br.x) - q.bl.x);
    const double height = std::fabs(static_cast<double>(q.bl.y) - q.tl.y);
    const double left = std::min(q.bl.x, q.br.x), top = std::min(q.bl.y, q.tl.y);
    auto snap = [](float& d, float& origin, double side, double edge) {
        const double unit = d < 0 ? -1.0 : 1.0;
        if (side > 0 && std::fabs(std::fabs(static_cast<double>(d)) - 1.0) * side < 0.25) {
            origin = static_cast<float>(origin + (d - unit) * edge);
            d = static_cast<float>(unit);
        }
    };
    snap(m.dudx, m.u0, width, left);
    snap(m.dvdy, m.v0, height, top);
}

// The pixels an upright rectangle covers, inclusive.
struct Cover {
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
};

// The pixels whose centres lie inside an upright rectangle with some area: on its left and top edges, in;
// on its right and bottom edges, out (as its two triangles' edges decide). False for any other quad.
bool uprightCover(const Corners& q, Cover& out) {
    if (!(q.bl.y == q.br.y && q.tl.y == q.tr.y && q.bl.x == q.tl.x && q.br.x == q.tr.x)) {
        return false;
    }
    const double left = std::min(q.bl.x, q.br.x), right = std::max(q.bl.x, q.br.x);
    const double top = std::min(q.bl.y, q.tl.y), bottom = std::max(q.bl.y, q.tl.y);
    if (!(left < right && top < bottom)) {
        return false;
    }
    out.x0 = static_cast<int>(std::ceil(left - 0.5));
    out.x1 = static_cast<int>(std::ceil(right - 0.5)) - 1;
    out.y0 = static_cast<int>(std::ceil(top - 0.5));
    out.y1 = static_cast<int>(std::ceil(bottom - 0.5)) - 1;
    return true;
}

// One edge of a triangle as a bound on each row's span. The edge's crossing of a row is computed from
// its endpoints in one fixed order, so the two triangles that share an edge find the same crossing,
// and a centre exactly on it belongs to the triangle on its right (or below, for a level edge).
struct Edge {
    Vec2 p, q;          // p before q: higher up, or left on one level
    bool level = false; // p and q on one row height
    bool interiorRight = false;
    bool interiorBelow = false;

    Edge(Vec2 a, Vec2 b, Vec2 third) {
        if (a.y < b.y || (a.y == b.y && a.x < b.x)) {
            p = a;
            q = b;
        } else {
            p = b;
            q = a;
        }
        level = p.y == q.y;
        if (level) {
            interiorBelow = third.y > p.y;
        } else {
            const double e = (static_cast<double>(q.x) - p.x) * (static_cast<double>(third.y) - p.y) -
                             (static_cast<double>(q.y) - p.y) * (static_cast<double>(third.x) - p.x);
            interiorRight = e < 0;
        }
    }

    // Narrows [x0, x1] (inclusive) for the row whose centre is at yc; false when the row is outside.
    bool bound(double yc, int& x0, int& x1) const {
        if (level) {
            return interiorBelow ? yc >= p.y : yc < p.y;
        }
        const double t =
            p.x + (yc - p.y) * (static_cast<double>(q.x) - p.x) / (static_cast<double>(q.y) - p.y);
        narrow(std::ceil(t - 0.5), x0, x1); // the first pixel whose centre is at or past the crossing
        return true;
    }

    // Narrows [x0, x1] by the row's first pixel at or past the crossing.
    void narrow(double edge, int& x0, int& x1) const {
        if (interiorRight) {
            x0 = std::max(x0, static_cast<int>(std::max(edge, -1e9)));
        } else {
            x1 = std::min(x1, static_cast<int>(std::min(edge - 1, 1e9)));
        }
    }
};

__extension__ typedef __int128 Wide;

// A sloped edge's crossings stepped row by row in integers, with no division per row: the corners in
// fixed point fine enough to hold each one exactly, so every row's first pixel at or past the crossing
// is the one the exact line gives (and the one Edge::bound finds). An edge whose corners it cannot
// hold exactly, or one so near level that its crossings run off far, keeps dividing.
class EdgeSteps {
public:
    static constexpr int kBits = 40; // fraction bits: every float from 2^-17 up is held exactly

    // Starts at row y; false when the edge must keep Edge::bound.
    bool start(const Edge& e, int y) {
        std::int64_t px = 0, py = 0, qx = 0, qy = 0;
        if (e.level || !fixed(e.p.x, px) || !fixed(e.p.y, py) || !fixed(e.q.x, qx) || !fixed(e.q.y, qy) ||
            y < -(1 << 15) || y > (1 << 15)) {
            return false;
        }
        const std::int64_t dx = qx - px, dy = qy - py; // dy > 0: p is above q
        if ((dx < 0 ? -static_cast<Wide>(dx) : static_cast<Wide>(dx)) >= static_cast<Wide>(dy) << 20) {
            return false;
        }
        // With the row's centre at yc, the crossing less half a pixel is m / d:
        // ((yc - p.y) * dx + (p.x - 0.5) * dy) / dy, all in units of 2^-kBits.
        const std::int64_t half = std::int64_t{1} << (kBits - 1);
        const std::int64_t yc = static_cast<std::int64_t>(y) * (std::int64_t{1} << kBits) + half;
        const Wide m = static_cast<Wide>(yc - py) * dx + static_cast<Wide>(px - half) * dy;
        d_ = static_cast<Wide>(dy) << kBits;
        // The first pixel is ceil(m / d), kept with r = first * d - m in [0, d); the division in
        // doubles guesses it to within a pixel or so.
        first_ = static_cast<std::int64_t>(std::ceil(
            e.p.x +
            (y + 0.5 - e.p.y) * (static_cast<double>(e.q.x) - e.p.x) / (static_cast<double>(e.q.y) - e.p.y) -
            0.5));
        r_ = static_cast<Wide>(first_) * d_ - m;
        while (r_ < 0) {
            ++first_;
            r_ += d_;
        }
        while (r_ >= d_) {
            --first_;
            r_ -= d_;
        }
        // A row on adds dx * 2^kBits to m: whole pixels and the rest in [0, d).
        step_ = static_cast<std::int64_t>(std::floor(static_cast<double>(dx) / static_cast<double>(dy)));
        std::int64_t rest = dx - step_ * dy;
        while (rest < 0) {
            rest += dy;
            --step_;
        }
        while (rest >= dy) {
            rest -= dy;
            ++step_;
        }
        rest_ = static_cast<Wide>(rest) << kBits;
        return true;
    }

    // This row's first pixel at or past the crossing, then on to the next row.
    double next() {
        const double first = static_cast<double>(first_);
        // Without a branch: whether the rest runs under is as good as random from row to row.
        r_ -= rest_;
        const Wide under = r_ >> 127; // all ones when r < 0
        r_ += d_ & under;
        first_ += step_ - static_cast<std::int64_t>(under);
        return first;
    }

private:
    static bool fixed(float v, std::int64_t& out) {
        const double scaled = static_cast<double>(v) * static_cast<double>(std::int64_t{1} << kBits);
        if (!(std::fabs(scaled) < 0x1p55)) {
            return false;
        }
        out = static_cast<std::int64_t>(scaled);
        return static_cast<double>(out) == scaled;
    }

    Wide d_ = 1, r_ = 0, rest_ = 0;
    std::int64_t first_ = 0, step_ = 0;
};

// One source pixel onto one frame pixel.
template <BlendMode B, bool Tinted>
inline void blendPixel(std::uint32_t& d, std::uint32_t s, std::uint32_t mr, std::uint32_t mg,
                       std::uint32_t mb, std::uint32_t ma) {
    std::uint32_t sa = s >> 24;
    if constexpr (Tinted) {
        sa = div255(sa * ma);
        s = sa << 24 | div255(((s >> 16) & 255) * mr) << 16 | div255(((s >> 8) & 255) * mg) << 8 |
            div255((s & 255) * mb);
    }
    if constexpr (B == BlendMode::Opaque) {
        d = s;
    } else if constexpr (B == BlendMode::Additive) {
        if (sa == 0) {
            return;
        }
        const std::uint32_t dr = std::min(255u, ((d >> 16) & 255) + div255(((s >> 16) & 255) * sa));
        const std::uint32_t dg = std::min(255u, ((d >> 8) & 255) + div255(((s >> 8) & 255) * sa));
        const std::uint32_t db = std::min(255u, (d & 255) + div255((s & 255) * sa));
        d = (d & 0xFF000000u) | dr << 16 | dg << 8 | db;
    } else {
        if (sa == 0) {
            return;
        }
        if (sa == 255) {
            d = s;
            return;
        }
        // Red and blue side by side in one word: each product of two bytes fits its 16 bits.
        const std::uint32_t inv = 255 - sa;
        std::uint32_t rb = (s & 0x00FF00FFu) * sa + (d & 0x00FF00FFu) * inv;
        rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        const std::uint32_t g = div255(((s >> 8) & 255) * sa + ((d >> 8) & 255) * inv);
        const std::uint32_t a = sa + div255((d >> 24) * inv);
        d = a << 24 | rb | g << 8;
    }
}

#if defined(__SSE2__)
inline __m128i four(std::uint32_t s0, std::uint32_t s1, std::uint32_t s2, std::uint32_t s3) {
    return _mm_set_epi32(static_cast<int>(s3), static_cast<int>(s2), static_cast<int>(s1),
                         static_cast<int>(s0));
}

// Four pixels of a run at a time, blended as blendPixel<B, Tinted> blends each: the same sums in
// 16-bit lanes (a product of two bytes and its division by 255 both fit one), so every pixel comes out
// bit for bit as it would one by one. Groups wholly clear are skipped and, over, groups wholly solid
// copied, as most of a sprite's texels are one or the other. `tint` holds the colour's bytes in the
// pixels' lane order (Tinted only); `fetch4` gives the next four texels. Returns the first pixel left for
// the one-by-one loop.
template <BlendMode B, bool Tinted, class Fetch>
inline int blendRunSse2(std::uint32_t* row, int x, int last, Fetch&& fetch4, __m128i tint) {
    static_assert(B == BlendMode::Alpha || B == BlendMode::Additive);
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i all255 = _mm_set1_epi16(255), one = _mm_set1_epi16(1);
    // (v + 1 + (v >> 8)) >> 8 in each lane, as div255.
    auto div255x8 = [&](__m128i v) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
    };
    auto alphaOf = [](__m128i s) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF); };
    auto overTwo = [&](__m128i s, __m128i d) {
        const __m128i sa = alphaOf(s);
        const __m128i inv = _mm_sub_epi16(all255, sa);
        // Colour: s * sa + d * inv; alpha: d * inv alone, sa added once divided.
        const __m128i v =
            _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, colourLanes), sa), _mm_mullo_epi16(d, inv));
        return _mm_add_epi16(div255x8(v), _mm_and_si128(sa, alphaLane));
    };
    // What additive adds: each colour times its alpha, nothing to the alpha.
    auto addedTwo = [&](__m128i s) {
        return _mm_and_si128(div255x8(_mm_mullo_epi16(s, alphaOf(s))), colourLanes);
    };
    for (; x + 3 <= last; x += 4) {
        __m128i s = fetch4();
        __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
        if constexpr (Tinted) {
            sLo = div255x8(_mm_mullo_epi16(sLo, tint));
            sHi = div255x8(_mm_mullo_epi16(sHi, tint));
            s = _mm_packus_epi16(sLo, sHi);
        }
        const __m128i a = _mm_and_si128(s, alphaBits);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) {
            continue;
        }
        auto* dst = reinterpret_cast<__m128i*>(row + x);
        if constexpr (B == BlendMode::Alpha) {
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alphaBits)) == 0xFFFF) {
                _mm_storeu_si128(dst, s);
                continue;
            }
            const __m128i d = _mm_loadu_si128(dst);
            const __m128i lo = overTwo(sLo, _mm_unpacklo_epi8(d, zero));
            const __m128i hi = overTwo(sHi, _mm_unpackhi_epi8(d, zero));
            _mm_storeu_si128(dst, _mm_packus_epi16(lo, hi));
        } else {
            const __m128i added = _mm_packus_epi16(addedTwo(sLo), addedTwo(sHi));
            _mm_storeu_si128(dst, _mm_adds_epu8(_mm_loadu_si128(dst), added));
        }
    }
    return x;
}
#endif

template <BlendMode B, bool Textured, bool Tinted, bool Fast>
void fillTriangle(const Pixels& target, const Clip& clip, const Pixels* tex, const TexelMap& m, Vec2 a,
                  Vec2 b, Vec2 c, Color4B color, const Cover* rect = nullptr) {
    // An upright rectangle's two triangles cover exactly its cover, every row one span: drawn as that.
    const Edge edges[3] = {Edge(a, b, c), Edge(b, c, a), Edge(c, a, b)};
    const float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    const int y0 = std::max(clip.y0, rect ? rect->y0 : static_cast<int>(std::floor(minY)));
    const int y1 = std::min(clip.y1 - 1, rect ? rect->y1 : static_cast<int>(std::ceil(maxY)));
    const int bx0 = std::max(clip.x0, rect ? rect->x0 : static_cast<int>(std::floor(minX)));
    const int bx1 = std::min(clip.x1 - 1, rect ? rect->x1 : static_cast<int>(std::ceil(maxX)));
    const std::uint32_t mr = color.r, mg = color.g, mb = color.b, ma = color.a;
    const std::uint32_t solid = static_cast<std::uint32_t>(color.a) << 24 |
                                static_cast<std::uint32_t>(color.r) << 16 |
                                static_cast<std::uint32_t>(color.g) << 8 | color.b;
    // Locals, not loads: the writes to the frame could otherwise be taken to change them.
    const std::uint32_t* const texels = Textured ? tex->data : nullptr;
    const std::ptrdiff_t texPitch = Textured ? tex->pitch : 0;
    const int uMin = m.uMin, uMax = m.uMax, vMin = m.vMin, vMax = m.vMax;
    const std::int64_t uStep = uPerColumn(m), vStep = vPerColumn(m);
    auto put = [&](std::uint32_t& d, std::uint32_t s) { blendPixel<B, Tinted>(d, s, mr, mg, mb, ma); };
#if defined(__SSE2__)
    // The colour in the lanes of two unpacked pixels (blue, green, red, alpha).
    const __m128i tint = _mm_set_epi16(static_cast<short>(ma), static_cast<short>(mr), static_cast<short>(mg),
                                       static_cast<short>(mb), static_cast<short>(ma), static_cast<short>(mr),
                                       static_cast<short>(mg), static_cast<short>(mb));
#endif
    // The last row an opaque picture drew from its texels, and how (see the row copy below).
    int copyY = -2, copyX0 = 0, copyX1 = 0;
    const std::uint32_t* copyTexRow = nullptr;
    std::int64_t copyU = 0;
    // The fast fill steps its sloped edges in integers; the plain one divides on every row.
    EdgeSteps steps[3];
    bool stepped[3] = {false, false, false};
    if constexpr (Fast) {
        for (int i = 0; i < 3 && !rect; ++i) {
            stepped[i] = steps[i].start(edges[i], y0);
        }
    }
    for (int y = y0; y <= y1; ++y) {
        const double yc = y + 0.5;
        int x0 = bx0, x1 = bx1;
        bool inside = true;
        for (int i = 0; i < 3 && !rect; ++i) {
            if (stepped[i]) {
                edges[i].narrow(steps[i].next(), x0, x1);
            } else {
                inside = edges[i].bound(yc, x0, x1) && inside;
            }
        }
        if (!inside || x0 > x1) {
            continue;
        }
        std::uint32_t* row = target.data + static_cast<std::ptrdiff_t>(y) * target.pitch;
        if constexpr (!Textured) {
            int x = x0;
            if constexpr (Fast && B == BlendMode::Opaque) {
                std::fill(row + x0, row + x1 + 1, solid);
                continue;
            }
#if defined(__SSE2__)
            if constexpr (Fast && B != BlendMode::Opaque) {
                // A dimming layer over the whole frame: four pixels at a time, as a plain picture's run.
                const __m128i colour = _mm_set1_epi32(static_cast<int>(solid));
                x = blendRunSse2<B, false>(
                    row, x, x1, [&] { return colour; }, tint);
            }
#endif
            for (; x <= x1; ++x) {
                put(row[x], solid);
            }
            continue;
        }
        // Texel coordinates in 16.16 fixed point, stepped from the row's own start: integer steps are
        // exact, so every pixel gets the value its column alone decides, wherever the span was cut.
        std::int64_t uFix = uAtColumnZero(m, yc) + x0 * uStep;
        std::int64_t vFix = vAtColumnZero(m, yc) + x0 * vStep;
        if (!Fast || vStep != 0) { // a turned picture: each pixel finds its own texel row
            int x = x0, last = x1;
            if constexpr (Fast) {
                // Both coordinates move in a line along the row, so the pixels whose texel needs no clamp
                // are one run: the ends outside it are clamped one by one, the run read straight.
                const std::int64_t ulo = static_cast<std::int64_t>(uMin) << 16;
                const std::int64_t uhi = (static_cast<std::int64_t>(uMax) + 1) << 16;
                const std::int64_t vlo = static_cast<std::int64_t>(vMin) << 16;
                const std::int64_t vhi = (static_cast<std::int64_t>(vMax) + 1) << 16;
                auto within = [&](std::int64_t u, std::int64_t v) {
                    return u >= ulo && u < uhi && v >= vlo && v < vhi;
                };
                for (; x <= x1 && !within(uFix, vFix); ++x, uFix += uStep, vFix += vStep) {
                    put(row[x],
                        texels[clampTexel(vFix, vMin, vMax) * texPitch + clampTexel(uFix, uMin, uMax)]);
                }
                std::int64_t uLast = uFix + static_cast<std::int64_t>(x1 - x) * uStep;
                std::int64_t vLast = vFix + static_cast<std::int64_t>(x1 - x) * vStep;
                for (; last >= x && !within(uLast, vLast); --last, uLast -= uStep, vLast -= vStep) {
                    put(row[last],
                        texels[clampTexel(vLast, vMin, vMax) * texPitch + clampTexel(uLast, uMin, uMax)]);
                }
            }
#if defined(__SSE2__)
            if constexpr (Fast && B != BlendMode::Opaque) {
                auto texel = [&](std::int64_t k) {
                    return texels[((vFix + k * vStep) >> 16) * texPitch + ((uFix + k * uStep) >> 16)];
                };
                x = blendRunSse2<B, Tinted>(
                    row, x, last,
                    [&] {
                        const __m128i t = four(texel(0), texel(1), texel(2), texel(3));
                        uFix += 4 * uStep;
                        vFix += 4 * vStep;
                        return t;
                    },
                    tint);
            }
#endif
            if constexpr (Fast) {
                for (; x <= last; ++x, uFix += uStep, vFix += vStep) {
                    put(row[x], texels[(vFix >> 16) * texPitch + (uFix >> 16)]);
                }
            } else {
                for (; x <= x1; ++x, uFix += uStep, vFix += vStep) {
                    put(row[x],
                        texels[clampTexel(vFix, vMin, vMax) * texPitch + clampTexel(uFix, uMin, uMax)]);
                }
            }
            continue;
        }
        // Upright pictures read one row of texels per row of pixels. Only the span's ends can fall
        // outside the picture's own texels (a centre at the very edge), so they alone are clamped and
        // the run between them reads straight through.
        const std::uint32_t* const texRow = texels + clampTexel(vFix, vMin, vMax) * texPitch;
        if constexpr (B == BlendMode::Opaque) {
            // A picture drawn larger repeats texel rows: a row that reads the same texels into the same
            // columns as the row above it (drawn just now by this loop) is a copy of it.
            if (y == copyY + 1 && texRow == copyTexRow && x0 == copyX0 && x1 == copyX1 && uFix == copyU) {
                std::memcpy(row + x0, row - target.pitch + x0, static_cast<std::size_t>(x1 - x0 + 1) * 4);
                copyY = y;
                continue;
            }
            copyY = y;
            copyTexRow = texRow;
            copyX0 = x0;
            copyX1 = x1;
            copyU = uFix;
        }
        const std::int64_t lo = static_cast<std::int64_t>(uMin) << 16;
        const std::int64_t hi = (static_cast<std::int64_t>(uMax) + 1) << 16;
        auto within = [&](std::int64_t u) { return u >= lo && u < hi; };
        int x = x0;
        for (; x <= x1 && !within(uFix); ++x, uFix += uStep) {
            put(row[x], texRow[clampTexel(uFix, uMin, uMax)]);
        }
        int last = x1;
        std::int64_t uLast = uFix + static_cast<std::int64_t>(x1 - x) * uStep;
        for (; last >= x && !within(uLast); --last, uLast -= uStep) {
            put(row[last], texRow[clampTexel(uLast, uMin, uMax)]);
        }
#if defined(__SSE2__)
        if constexpr (B != BlendMode::Opaque) {
            if (uStep == 0x10000) { // a texel a pixel: four texels side by side
                x = blendRunSse2<B, Tinted>(
                    row, x, last,
                    [&] {
                        const __m128i t =
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(texRow + (uFix >> 16)));
                        uFix += 4 * uStep;
                        return t;
                    },
                    tint);
            } else {
                x = blendRunSse2<B, Tinted>(
                    row, x, last,
                    [&] {
                        const __m128i t =
                            four(texRow[uFix >> 16], texRow[(uFix + uStep) >> 16],
                                 texRow[(uFix + 2 * uStep) >> 16], texRow[(uFix + 3 * uStep) >> 16]);
                        uFix += 4 * uStep;
                        return t;
                    },
                    tint);
            }
        }
#endif
        if constexpr (B == BlendMode::Opaque && !Tinted) {
            if (uStep == 0x10000 && x <= last) { // a texel a pixel: the run is the texels themselves
                std::memcpy(row + x, texRow + (uFix >> 16), static_cast<std::size_t>(last - x + 1) * 4);
                uFix += static_cast<std::int64_t>(last - x + 1) * uStep;
                x = last + 1;
            }
        }
        for (; x <= last; ++x, uFix += uStep) {
            put(row[x], texRow[uFix >> 16]);
        }
    }
}

// The texel maps of a quad's two triangles over a w x h picture, with the texels it may read; false
// when the picture has no texels.
bool mapsOf(int w, int h, const Corners& q, TexelMap& first, TexelMap& second) {
    if (w <= 0 || h <= 0) {
        return false;
    }
    const Vec2 size(static_cast<float>(w), static_cast<float>(h));
    auto texel = [&](Vec2 uv) { return Vec2(uv.x * size.x, uv.y * size.y); };
    const Vec2 tBl = texel(q.uvBl), tBr = texel(q.uvBr), tTl = texel(q.uvTl), tTr = texel(q.uvTr);
    // A quad that is a parallelogram (every sprite) samples through one map, so its two halves meet
    // without a change of texel along the diagonal.
    const Vec2 far = q.br + q.tl - q.bl;
    const bool parallelogram = std::fabs(far.x - q.tr.x) < 0.01f && std::fabs(far.y - q.tr.y) < 0.01f;
    if (!mapThrough(q.bl, q.br, q.tl, tBl, tBr, tTl, first)) {
        first = TexelMap{};
    }
    if (parallelogram) {
        snapToTexelAPixel(first, q);
    }
    if (parallelogram || !mapThrough(q.br, q.tr, q.tl, tBr, tTr, tTl, second)) {
        second = first;
    }
    // Sampling stays on the quad's own texels: a centre at its very edge never reads its neighbour's.
    const float u0 = std::min({tBl.x, tBr.x, tTl.x, tTr.x}), u1 = std::max({tBl.x, tBr.x, tTl.x, tTr.x});
    const float v0 = std::min({tBl.y, tBr.y, tTl.y, tTr.y}), v1 = std::max({tBl.y, tBr.y, tTl.y, tTr.y});
    const int uMin = std::clamp(static_cast<int>(std::floor(u0)), 0, w - 1);
    const int vMin = std::clamp(static_cast<int>(std::floor(v0)), 0, h - 1);
    const int uMax = std::clamp(static_cast<int>(std::ceil(u1)) - 1, uMin, w - 1);
    const int vMax = std::clamp(static_cast<int>(std::ceil(v1)) - 1, vMin, h - 1);
    for (TexelMap* m : {&first, &second}) {
        m->uMin = uMin;
        m->uMax = uMax;
        m->vMin = vMin;
        m->vMax = vMax;
    }
    return true;
}

// Far off the frame (or not a number): nothing is drawn, and no pixel arithmetic may overflow.
bool offTheFrame(const Corners& q) {
    for (Vec2 p : {q.bl, q.br, q.tl, q.tr}) {
        if (!(std::fabs(p.x) < 1e6f && std::fabs(p.y) < 1e6f)) {
            return true;
        }
    }
    return false;
}

template <BlendMode B, bool Fast>
void fillQuad(const Pixels& target, const Clip& clip, const Pixels* tex, const TexelMap& first,
              const TexelMap& second, const Corners& q, Color4B color) {
    const bool tinted = !(color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255);
    Cover cover;
    const bool rect = Fast && uprightCover(q, cover);
    auto draw = [&](const TexelMap& m, Vec2 a, Vec2 b, Vec2 c) {
        const Cover* r = rect ? &cover : nullptr;
        if (!tex) {
            fillTriangle<B, false, false, Fast>(target, clip, tex, m, a, b, c, color, r);
        } else if (tinted) {
            fillTriangle<B, true, true, Fast>(target, clip, tex, m, a, b, c, color, r);
        } else {
            fillTriangle<B, true, false, Fast>(target, clip, tex, m, a, b, c, color, r);
        }
    };
    draw(first, q.bl, q.br, q.tl);
    if (!rect) {
        draw(second, q.br, q.tr, q.tl);
    }
}

template <bool Fast>
void drawQuadWith(const Pixels& target, const Clip& clipIn, const Pixels* texture, const Corners& q,
                  Color4B color, BlendMode blend) {
    const Clip clip{std::max(0, clipIn.x0), std::max(0, clipIn.y0), std::min(target.width, clipIn.x1),
                    std::min(target.height, clipIn.y1)};
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1 || !target.data) {
        return;
    }
    if (offTheFrame(q)) {
        return;
    }
    TexelMap first, second;
    if (texture) {
        if (!texture->data || !mapsOf(texture->width, texture->height, q, first, second)) {
            return;
        }
    }
    switch (blend) {
    case BlendMode::Opaque:
        fillQuad<BlendMode::Opaque, Fast>(target, clip, texture, first, second, q, color);
        break;
    case BlendMode::Additive:
        fillQuad<BlendMode::Additive, Fast>(target, clip, texture, first, second, q, color);
        break;
    case BlendMode::Alpha:
        fillQuad<BlendMode::Alpha, Fast>(target, clip, texture, first, second, q, color);
        break;
    }
}

} // namespace

bool sampleUpright(const Corners& q, int textureW, int textureH, UprightSampling& out) {
    Cover cover;
    if (offTheFrame(q) || !uprightCover(q, cover)) {
        return false;
    }
    out = UprightSampling{};
    if (textureW > 0 || textureH > 0) {
        TexelMap first, second;
        // A picture turned on the quad: each pixel's texel depends on both its column and its row.
        if (!mapsOf(textureW, textureH, q, first, second) || first.dudy != 0 || first.dvdx != 0) {
            return false;
        }
        // dudy is nought: every row starts its columns where row 0 does.
        out.uAtZero = uAtColumnZero(first, 0.5);
        out.uStep = uPerColumn(first);
        out.v0 = first.v0;
        out.dvdx = first.dvdx;
        out.dvdy = first.dvdy;
        out.uMin = first.uMin;
        out.uMax = first.uMax;
        out.vMin = first.vMin;
        out.vMax = first.vMax;
    }
    out.x0 = cover.x0;
    out.x1 = cover.x1;
    out.y0 = cover.y0;
    out.y1 = cover.y1;
    return true;
}

void drawQuad(const Pixels& target, const Clip& clip, const Pixels* texture, const Corners& q, Color4B color,
              BlendMode blend) {
    drawQuadWith<true>(target, clip, texture, q, color, blend);
}

void drawQuadPlain(const Pixels& target, const Clip& clip, const Pixels* texture, const Corners& q,
                   Color4B color, BlendMode blend) {
    drawQuadWith<false>(target, clip, texture, q, color, blend);
}

} // namespace engine::softfill
