// TextureLevels — smaller copies of pictures for a frame the CPU draws smaller than its design.
//
// Sampling the nearest texel skips whole rows and columns of a picture shrunk below its own size: in a
// small window a glyph's thin stroke disappears ("开" shows as "丌"). A level-N copy averages each
// 2^N x 2^N block of texels (weighted by their alpha, so clear texels do not darken edges) and is then
// sampled nearest at a scale of one texel a pixel or more, so every stroke leaves its mark. The level
// follows the view's scale alone, so every pixel still depends only on its own place (a tile redrawn
// matches the frame drawn whole). Copies are made at first use and dropped once no frame has drawn them
// for a while. Renderers with a GPU filter linearly instead.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>

namespace engine {

class Texture;

class TextureLevels {
public:
    TextureLevels() = default;
    TextureLevels(const TextureLevels&) = delete;
    TextureLevels& operator=(const TextureLevels&) = delete;
    ~TextureLevels() { clear(); }

    // The level a frame drawn at `scale` pixels per design texel samples: 0 at full size or larger, else
    // the smallest level at which a texel covers a pixel or more.
    static int levelForScale(float scale);
    // The level a quad that crosses `texelsPerPixel` texels a pixel samples: 0 up to one and a half
    // (a stroke of two texels still shows), else the smallest level that brings it there.
    static int levelForTexelsPerPixel(float texelsPerPixel);
    static constexpr int kLevels = 5; // levels 0 (the picture itself) to 4

    // The copy of `texture` (whose SDL copy for `renderer` is `base`) at `level`: `base` itself at level 0
    // or when no copy can be made (logged once).
    SDL_Texture* get(SDL_Renderer* renderer, Texture& texture, SDL_Texture* base, int level);
    // A frame ended: copies no frame has used for a while are dropped.
    void endFrame();
    // Drops every copy (the renderer is going, or its textures were lost).
    void clear();

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        long lastUsed = 0;
    };
    std::unordered_map<std::uint64_t, Entry> _copies; // by content key and level
    long _frame = 0;
    bool _failed = false;
};

} // namespace engine
