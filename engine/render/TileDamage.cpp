// TileDamage — tiles marked along each quad's outline, compared with the frame on screen and merged
// into rectangles.
#include "engine/render/TileDamage.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {
namespace {

// Past this share of the frame a partial redraw saves too little to pay for cutting the quads up.
constexpr double kMostOfTheFrame = 0.7;
// A quad's pixels are those whose centres it holds; a pixel of margin round its outline keeps every one
// of them (and a filtered edge's neighbour) inside the tiles it marks.
constexpr float kMargin = 1.0f;

// Widens [lo, hi] to the part of triangle a b c between the rows ya and yb; false when none of it is.
bool bandExtent(const Vec2& a, const Vec2& b, const Vec2& c, float ya, float yb, float& lo, float& hi) {
    bool any = false;
    auto take = [&](float x) {
        lo = any ? std::min(lo, x) : x;
        hi = any ? std::max(hi, x) : x;
        any = true;
    };
    const Vec2* p[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        const Vec2& u = *p[i];
        const Vec2& w = *p[(i + 1) % 3];
        if (u.y >= ya && u.y <= yb) {
            take(u.x);
        }
        // Where the edge crosses the band's top or bottom (its ends are taken as corners above).
        for (float y : {ya, yb}) {
            if ((u.y < y && w.y > y) || (u.y > y && w.y < y)) {
                take(u.x + (y - u.y) * (w.x - u.x) / (w.y - u.y));
            }
        }
    }
    return any;
}

} // namespace

void TileDamage::begin(int frameW, int frameH, std::uint64_t seed, const SDL_Rect& picture) {
    _frameW = frameW;
    _frameH = frameH;
    _seed = seed;
    _picture = picture;
    _tilesX = (frameW + kTile - 1) / kTile;
    _tilesY = (frameH + kTile - 1) / kTile;
    _tiles.assign(static_cast<std::size_t>(_tilesX) * _tilesY, seed);
    _from.assign(_tiles.size(), 0);
    // Last frame's marks are kept one frame: what no quad marked again is gone.
    std::swap(_marked, _markedBefore);
    _marked.clear();
}

void TileDamage::markRow(int ty, int tx0, int tx1, std::uint64_t hash) {
    std::uint64_t* row = &_tiles[static_cast<std::size_t>(ty) * _tilesX];
    for (int tx = std::max(0, tx0); tx <= std::min(_tilesX - 1, tx1); ++tx) {
        row[tx] = mix(row[tx], hash);
    }
}

void TileDamage::mark(const Vec2& bl, const Vec2& br, const Vec2& tl, const Vec2& tr, std::uint64_t hash) {
    float x0 = bl.x, x1 = bl.x, y0 = bl.y, y1 = bl.y;
    for (const Vec2* p : {&br, &tl, &tr}) {
        // Far off the frame or not a number: the fill draws nothing of it.
        if (!(std::fabs(p->x) < 1e6f && std::fabs(p->y) < 1e6f)) {
            return;
        }
        x0 = std::min(x0, p->x);
        x1 = std::max(x1, p->x);
        y0 = std::min(y0, p->y);
        y1 = std::max(y1, p->y);
    }
    if (!(std::fabs(bl.x) < 1e6f && std::fabs(bl.y) < 1e6f)) {
        return;
    }
    x0 -= kMargin;
    y0 -= kMargin;
    x1 += kMargin;
    y1 += kMargin;
    const float maxX = static_cast<float>(_frameW - 1), maxY = static_cast<float>(_frameH - 1);
    if (x1 < 0 || y1 < 0 || x0 > maxX || y0 > maxY || _tiles.empty()) {
        return;
    }
    const int ty0 = static_cast<int>(std::max(0.0f, y0)) / kTile;
    const int ty1 = static_cast<int>(std::min(maxY, y1)) / kTile;
    const int bx0 = static_cast<int>(std::max(0.0f, x0)) / kTile;
    const int bx1 = static_cast<int>(std::min(maxX, x1)) / kTile;
    const bool upright = bl.y == br.y && tl.y == tr.y && bl.x == tl.x && br.x == tr.x;
    for (int ty = ty0; ty <= ty1; ++ty) {
        if (upright || bx1 - bx0 < 2) {
            // The box is the outline (or too narrow for the outline to spare a tile).
            markRow(ty, bx0, bx1, hash);
            continue;
        }
        const float ya = static_cast<float>(ty * kTile) - kMargin;
        const float yb = static_cast<float>((ty + 1) * kTile) + kMargin;
        float lo = 0, hi = 0;
        const bool first = bandExtent(bl, br, tl, ya, yb, lo, hi);
        float lo2 = 0, hi2 = 0;
        const bool second = bandExtent(br, tr, tl, ya, yb, lo2, hi2);
        if (!first && !second) {
            continue;
        }
        if (!first) {
            lo = lo2;
            hi = hi2;
        } else if (second) {
            lo = std::min(lo, lo2);
            hi = std::max(hi, hi2);
        }
        lo = std::max(0.0f, lo - kMargin);
        hi = std::min(maxX, hi + kMargin);
        if (hi < lo) {
            continue;
        }
        markRow(ty, static_cast<int>(lo) / kTile, static_cast<int>(hi) / kTile, hash);
    }
}

void TileDamage::markSampled(const softfill::UprightSampling& s, bool textured, std::uint64_t hash,
                             OpaqueTest opaque, const void* context, std::uint32_t order,
                             std::uint64_t same) {
    std::vector<Marked>& marks = _marked[same];
    marks.clear();
    const int x0 = std::max(s.x0, 0), x1 = std::min(s.x1, _frameW - 1);
    const int y0 = std::max(s.y0, 0), y1 = std::min(s.y1, _frameH - 1);
    if (x0 > x1 || y0 > y1 || _tiles.empty()) {
        return;
    }
    const int tx0 = x0 / kTile, tx1 = x1 / kTile, ty0 = y0 / kTile, ty1 = y1 / kTile;
    // What the quad draws in a tile follows from the pixels it covers there and the texels they read, a
    // column's texel by its column alone and a row's by its row: hashed once per tile column and row.
    _columns.resize(static_cast<std::size_t>(tx1 - tx0 + 1));
    for (int tx = tx0; tx <= tx1; ++tx) {
        const int a = std::max(x0, tx * kTile), b = std::min(x1, tx * kTile + kTile - 1);
        std::uint64_t h = mix(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b));
        for (int x = a; textured && x <= b; ++x) {
            h = mix(h, static_cast<std::uint64_t>(s.texelColumn(x)));
        }
        _columns[static_cast<std::size_t>(tx - tx0)] = h;
    }
    _rows.resize(static_cast<std::size_t>(ty1 - ty0 + 1));
    for (int ty = ty0; ty <= ty1; ++ty) {
        const int a = std::max(y0, ty * kTile), b = std::min(y1, ty * kTile + kTile - 1);
        std::uint64_t h = mix(static_cast<std::uint64_t>(a) << 32, static_cast<std::uint64_t>(b));
        for (int y = a; textured && y <= b; ++y) {
            h = mix(h, static_cast<std::uint64_t>(s.texelRow(y)));
        }
        _rows[static_cast<std::size_t>(ty - ty0)] = h;
    }
    // A tile the quad covers whole, inside the picture: its pixels are the quad's wherever it is opaque.
    const int px0 = _picture.x, px1 = _picture.x + _picture.w - 1;
    const int py0 = _picture.y, py1 = _picture.y + _picture.h - 1;
    auto wholeIn = [](int t, int lo, int hi, int size) {
        return t * kTile >= lo && std::min((t + 1) * kTile, size) - 1 <= hi;
    };
    // The texel columns of each tile column's first and last pixel, for the question of what it hides.
    _texelSpans.resize(static_cast<std::size_t>(tx1 - tx0 + 1));
    for (int tx = tx0; textured && opaque && tx <= tx1; ++tx) {
        const int c0 = s.texelColumn(tx * kTile), c1 = s.texelColumn(std::min((tx + 1) * kTile, _frameW) - 1);
        _texelSpans[static_cast<std::size_t>(tx - tx0)] = {std::min(c0, c1), std::max(c0, c1)};
    }
    for (int ty = ty0; ty <= ty1; ++ty) {
        std::uint64_t* row = &_tiles[static_cast<std::size_t>(ty) * _tilesX];
        const std::uint64_t rowHash = mix(hash, _rows[static_cast<std::size_t>(ty - ty0)]);
        const bool rowCovered = opaque && wholeIn(ty, std::max(s.y0, py0), std::min(s.y1, py1), _frameH);
        int r0 = 0, r1 = 0;
        if (rowCovered && textured) {
            r0 = s.texelRow(ty * kTile);
            r1 = s.texelRow(std::min((ty + 1) * kTile, _frameH) - 1);
            if (r0 > r1) {
                std::swap(r0, r1);
            }
        }
        for (int tx = tx0; tx <= tx1; ++tx) {
            const std::uint64_t h = mix(rowHash, _columns[static_cast<std::size_t>(tx - tx0)]);
            bool hides = rowCovered && wholeIn(tx, std::max(s.x0, px0), std::min(s.x1, px1), _frameW);
            if (hides && textured) {
                const auto [c0, c1] = _texelSpans[static_cast<std::size_t>(tx - tx0)];
                hides = opaque(context, c0, c1, r0, r1);
            }
            row[tx] = mix(hides ? _seed : row[tx], h);
            if (hides) {
                _from[static_cast<std::size_t>(ty) * _tilesX + tx] = order;
            }
            marks.push_back(Marked{static_cast<std::uint32_t>(ty * _tilesX + tx), hides, h});
        }
    }
}

bool TileDamage::replay(std::uint64_t same, std::uint32_t order) {
    auto found = _marked.find(same);
    if (found == _marked.end()) {
        found = _markedBefore.find(same);
        if (found == _markedBefore.end()) {
            return false;
        }
        found = _marked.emplace(same, std::move(found->second)).first;
        _markedBefore.erase(same);
    }
    for (const Marked& m : found->second) {
        _tiles[m.tile] = mix(m.hides ? _seed : _tiles[m.tile], m.hash);
        if (m.hides) {
            _from[m.tile] = order;
        }
    }
    return true;
}

bool TileDamage::collect(std::vector<SDL_Rect>& out, std::vector<std::uint32_t>& from) const {
    out.clear();
    from.clear();
    if (!_shownValid || _shownW != _frameW || _shownH != _frameH || _shown.size() != _tiles.size()) {
        return false;
    }
    // Runs of changed tiles row by row; a run with the same columns as one in the row above extends it.
    struct Open {
        int x0, x1, y0, y1; // tiles, inclusive
    };
    std::vector<Open> open, next, done;
    long damagedTiles = 0;
    for (int ty = 0; ty < _tilesY; ++ty) {
        next.clear();
        const std::size_t row = static_cast<std::size_t>(ty) * _tilesX;
        for (int tx = 0; tx < _tilesX;) {
            if (_tiles[row + tx] == _shown[row + tx]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end + 1 < _tilesX && _tiles[row + end + 1] != _shown[row + end + 1]) {
                ++end;
            }
            damagedTiles += end - tx + 1;
            auto same = std::find_if(open.begin(), open.end(),
                                     [&](const Open& o) { return o.x0 == tx && o.x1 == end; });
            if (same != open.end()) {
                Open o = *same;
                o.y1 = ty;
                open.erase(same);
                next.push_back(o);
            } else {
                next.push_back(Open{tx, end, ty, ty});
            }
            tx = end + 1;
        }
        done.insert(done.end(), open.begin(), open.end());
        std::swap(open, next);
    }
    done.insert(done.end(), open.begin(), open.end());
    const double frame = static_cast<double>(_frameW) * _frameH;
    if (static_cast<double>(damagedTiles) * kTile * kTile > kMostOfTheFrame * frame) {
        return false;
    }
    auto toPixels = [&](const Open& o) {
        const int x0 = o.x0 * kTile, y0 = o.y0 * kTile;
        return SDL_Rect{x0, y0, std::min(_frameW, (o.x1 + 1) * kTile) - x0,
                        std::min(_frameH, (o.y1 + 1) * kTile) - y0};
    };
    // What a rectangle must draw from: the earliest of its tiles' hiding quads.
    auto fromOf = [&](const Open& o) {
        std::uint32_t first = UINT32_MAX;
        for (int ty = o.y0; ty <= o.y1; ++ty) {
            for (int tx = o.x0; tx <= o.x1; ++tx) {
                first = std::min(first, _from[static_cast<std::size_t>(ty) * _tilesX + tx]);
            }
        }
        return first;
    };
    for (const Open& o : done) {
        out.push_back(toPixels(o));
        from.push_back(fromOf(o));
    }
    return true;
}

void TileDamage::show() {
    std::swap(_tiles, _shown);
    _shownW = _frameW;
    _shownH = _frameH;
    _shownValid = true;
}

} // namespace engine
