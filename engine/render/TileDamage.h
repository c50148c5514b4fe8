// TileDamage — which tiles of a frame changed since the frame on screen, gathered into rectangles.
//
// The frame is cut into kTile-pixel tiles. Each frame every tile starts from a seed (what lies under all
// of them: the clear, the letterbox, the frame's size) and mixes in the hash of every quad whose outline
// reaches it, in drawing order; a tile whose hash differs from the one on screen must be drawn again.
// A quad marks only the tiles its outline touches, not its bounding box, so a turning sun ray marks the
// thin band it sweeps rather than the square round it. An upright picture marks each tile with what its
// pixels there read (which pixels it covers, which texel columns and rows), so a motion smaller than a
// texel's worth marks nothing new; and a tile wholly under its opaque texels forgets what lies under it,
// so a panel hides the animation behind it.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/render/SoftwareFill.h"

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class TileDamage {
public:
    // The side of a tile in pixels (a bubble's size in a large window: a moving one dirties a few tiles,
    // and a frame of 720 x 1280 has under a thousand of them to compare).
    static constexpr int kTile = 16;

    // Starts this frame's tiles, every one at `seed`; nothing is drawn outside `picture` (pixels).
    void begin(int frameW, int frameH, std::uint64_t seed, const SDL_Rect& picture);
    // Mixes `hash` into every tile that a pixel of the quad (two triangles: bl br tl and br tr tl, corners
    // in pixels, y down) can land in, with a pixel of margin round its outline.
    void mark(const Vec2& bl, const Vec2& br, const Vec2& tl, const Vec2& tr, std::uint64_t hash);
    // Mixes `hash` into every tile where the upright quad sampled by `s` covers a pixel, with what its
    // pixels there read (texels too when `textured`). Where it covers a whole tile and `opaque` says the
    // texels it reads there (columns u0..u1, rows v0..v1) hide what is under them, the tile starts again
    // from the frame's seed. `opaque` is null when nothing the quad draws is opaque.
    // `order` is the quad's place in the frame (from 1): a tile it hides need not draw the quads before it.
    using OpaqueTest = bool (*)(const void* context, int u0, int u1, int v0, int v1);
    // What it marks is kept under `same` (a value naming the quad and the frame) for the next frame.
    void markSampled(const softfill::UprightSampling& s, bool textured, std::uint64_t hash, OpaqueTest opaque,
                     const void* context, std::uint32_t order, std::uint64_t same);
    // Marks again what markSampled marked under `same` in this frame or the last (a picture at rest);
    // false when nothing is kept under it.
    bool replay(std::uint64_t same, std::uint32_t order);
    // Compares this frame's tiles with those on screen. False when there is nothing to compare with, or so
    // much changed that the frame is better drawn whole; else true with the rectangles to draw again in
    // `out` (none when nothing changed, none overlapping) and in `from` for each the place of the first
    // quad it must draw (what lies under a quad that hides it shows nowhere in it).
    bool collect(std::vector<SDL_Rect>& out, std::vector<std::uint32_t>& from) const;
    // This frame's tiles are now on screen.
    void show();
    // What is on screen is unknown: the next comparison fails.
    void forget() { _shownValid = false; }

    // An order-sensitive 64-bit mix: equal sequences of values give equal hashes, and any changed value
    // changes the hash (to a collision chance no frame will meet).
    static std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
        h = (h ^ v) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    }

private:
    void markRow(int ty, int tx0, int tx1, std::uint64_t hash);

    int _frameW = 0, _frameH = 0, _tilesX = 0, _tilesY = 0;
    std::uint64_t _seed = 0;
    SDL_Rect _picture{0, 0, 0, 0};
    std::vector<std::uint64_t> _columns, _rows; // markSampled's per tile column and row
    std::vector<std::pair<int, int>> _texelSpans;
    // What each sampled quad marked, by the value that names it: this frame's and the last frame's.
    struct Marked {
        std::uint32_t tile;
        bool hides;
        std::uint64_t hash;
    };
    std::unordered_map<std::uint64_t, std::vector<Marked>> _marked, _markedBefore;
    std::vector<std::uint64_t> _tiles, _shown;
    std::vector<std::uint32_t> _from; // per tile, the place of the last quad that hides it (0: none)
    int _shownW = 0, _shownH = 0;
    bool _shownValid = false;
};

} // namespace engine
