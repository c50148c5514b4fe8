// TextureLevels — box-filtered copies of a picture, made from its SDL copy's own memory.
#include "engine/render/TextureLevels.h"

#include "engine/base/Log.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Frames a copy stays after its last use: a popup closed and opened again does not rebuild it.
constexpr long kKeepFrames = 180;
constexpr int kMaxLevel = TextureLevels::kLevels - 1;

// Averages each f x f block of `src` (32-bit pixels, alpha in the top byte) into one pixel of `dst`;
// colour weighted by alpha so that the clear texels round a shape do not darken its edge.
void boxFilter(const std::uint32_t* src, int srcPitch, int w, int h, std::uint32_t* dst, int dstPitch, int dw,
               int dh, int f) {
    for (int y = 0; y < dh; ++y) {
        const int sy0 = y * f, sy1 = std::min(h, sy0 + f);
        for (int x = 0; x < dw; ++x) {
            const int sx0 = x * f, sx1 = std::min(w, sx0 + f);
            std::uint64_t a = 0, c0 = 0, c1 = 0, c2 = 0;
            for (int sy = sy0; sy < sy1; ++sy) {
                const std::uint32_t* row = src + static_cast<std::ptrdiff_t>(sy) * srcPitch;
                for (int sx = sx0; sx < sx1; ++sx) {
                    const std::uint32_t p = row[sx], pa = p >> 24;
                    a += pa;
                    c0 += ((p >> 16) & 255) * pa;
                    c1 += ((p >> 8) & 255) * pa;
                    c2 += (p & 255) * pa;
                }
            }
            const auto n = static_cast<std::uint64_t>((sy1 - sy0) * (sx1 - sx0));
            std::uint32_t out = 0;
            if (a > 0) {
                auto channel = [&](std::uint64_t c) { return static_cast<std::uint32_t>((c + a / 2) / a); };
                out = static_cast<std::uint32_t>((a + n / 2) / n) << 24 | channel(c0) << 16 |
                      channel(c1) << 8 | channel(c2);
            }
            dst[static_cast<std::ptrdiff_t>(y) * dstPitch + x] = out;
        }
    }
}

} // namespace

int TextureLevels::levelForScale(float scale) {
    if (!(scale > 0) || scale >= 0.999f) {
        return 0;
    }
    int level = 0;
    while (level < kMaxLevel && scale * static_cast<float>(1 << level) < 0.999f) {
        ++level;
    }
    return level;
}

int TextureLevels::levelForTexelsPerPixel(float texelsPerPixel) {
    int level = 0;
    while (level < kMaxLevel && texelsPerPixel / static_cast<float>(1 << level) > 1.5f) {
        ++level;
    }
    return level;
}

SDL_Texture* TextureLevels::get(SDL_Renderer* renderer, Texture& texture, SDL_Texture* base, int level) {
    if (!base || level <= 0) {
        return base;
    }
    Uint32 format = 0;
    int w = 0, h = 0;
    if (SDL_QueryTexture(base, &format, nullptr, &w, &h) != 0) {
        return base;
    }
    // The picture's pixels, the size of the copy it is made from (itself, or itself kept at the frame's
    // scale) and the level.
    const std::uint64_t key = (texture.getContentKey() * 0x9E3779B97F4A7C15ull) ^
                              (static_cast<std::uint64_t>(w) << 36 | static_cast<std::uint64_t>(h) << 8 |
                               static_cast<std::uint64_t>(level));
    auto found = _copies.find(key);
    if (found != _copies.end()) {
        found->second.lastUsed = _frame;
        return found->second.texture;
    }
    void* srcPixels = nullptr;
    int srcPitch = 0;
    if (SDL_BYTESPERPIXEL(format) != 4 || SDL_LockTexture(base, nullptr, &srcPixels, &srcPitch) != 0) {
        if (!_failed) {
            _failed = true;
            ELOG_WARN("Renderer: no smaller copies of pictures (%s): small windows sample them nearest",
                      SDL_GetError());
        }
        return base;
    }
    const int f = 1 << level;
    const int dw = std::max(1, (w + f - 1) / f), dh = std::max(1, (h + f - 1) / f);
    SDL_Texture* copy = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, dw, dh);
    void* dstPixels = nullptr;
    int dstPitch = 0;
    if (!copy || SDL_LockTexture(copy, nullptr, &dstPixels, &dstPitch) != 0) {
        SDL_UnlockTexture(base);
        if (copy) {
            SDL_DestroyTexture(copy);
        }
        return base;
    }
    boxFilter(static_cast<const std::uint32_t*>(srcPixels), srcPitch / 4, w, h,
              static_cast<std::uint32_t*>(dstPixels), dstPitch / 4, dw, dh, f);
    SDL_UnlockTexture(copy);
    SDL_UnlockTexture(base);
    _copies.emplace(key, Entry{copy, _frame});
    return copy;
}

void TextureLevels::endFrame() {
    ++_frame;
    for (auto it = _copies.begin(); it != _copies.end();) {
        if (_frame - it->second.lastUsed > kKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = _copies.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureLevels::clear() {
    for (auto& [key, entry] : _copies) {
        SDL_DestroyTexture(entry.texture);
    }
    _copies.clear();
}

} // namespace engine
