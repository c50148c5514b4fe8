// TileDamage — tiles marked along each quad's outline, compared with the frame on screen and merged
// into rectangles.
#include "engine/render/TileDamage.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Past this share of the frame a partial redraw saves too little to pay for cutting the quads up.
constexpr double kMostOfTheFrame = 0.7;
// Damaged rectangles one frame draws one by one; more are drawn as the one rectangle holding them all.
constexpr std::size_t kMaxDamageRects = 96;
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

void TileDamage::begin(int frameW, int frameH, std::uint64_t seed) {
    _frameW = frameW;
    _frameH = frameH;
    _tilesX = (frameW + kTile - 1) / kTile;
    _tilesY = (frameH + kTile - 1) / kTile;
    _tiles.assign(static_cast<std::size_t>(_tilesX) * _tilesY, seed);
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

bool TileDamage::collect(std::vector<SDL_Rect>& out) const {
    out.clear();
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
    if (done.size() > kMaxDamageRects) {
        Open all = done.front();
        for (const Open& o : done) {
            all = Open{std::min(all.x0, o.x0), std::max(all.x1, o.x1), std::min(all.y0, o.y0),
                       std::max(all.y1, o.y1)};
        }
        const SDL_Rect r = toPixels(all);
        if (static_cast<double>(r.w) * r.h > kMostOfTheFrame * frame) {
            return false;
        }
        out.push_back(r);
        return true;
    }
    for (const Open& o : done) {
        out.push_back(toPixels(o));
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
