// Resample — an area average, one destination row at a time from the source rows under it.
#include "engine/render/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine::resample {
namespace {

// The source texels under one destination texel along one axis: the first and last, and how much of
// the first and last lie inside (those between lie wholly inside).
struct Footprint {
    int first = 0, last = 0;
    float firstWeight = 1, lastWeight = 1;
};

std::vector<Footprint> footprints(int from, int to) {
    std::vector<Footprint> out(static_cast<std::size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double a = i * step, b = std::min<double>(from, (i + 1) * step);
        Footprint& f = out[static_cast<std::size_t>(i)];
        f.first = std::min(from - 1, static_cast<int>(a));
        f.last = std::max(f.first, std::min(from - 1, static_cast<int>(std::ceil(b)) - 1));
        if (f.first == f.last) {
            f.firstWeight = f.lastWeight = static_cast<float>(b - a);
        } else {
            f.firstWeight = static_cast<float>(f.first + 1 - a);
            f.lastWeight = static_cast<float>(b - f.last);
        }
    }
    return out;
}

} // namespace

int scaledSide(int size, float factor) {
    return std::max(1, static_cast<int>(std::ceil(static_cast<double>(size) * factor - 1e-6)));
}

void shrink(const std::uint32_t* src, int sw, int sh, int srcPitch, std::uint32_t* dst, int dw, int dh,
            int dstPitch) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) {
        return;
    }
    const std::vector<Footprint> across = footprints(sw, dw), down = footprints(sh, dh);
    // Per destination texel of a row: alpha, then the three colours times alpha.
    std::vector<float> sum(static_cast<std::size_t>(dw) * 4);
    const float area = static_cast<float>((static_cast<double>(sw) / dw) * (static_cast<double>(sh) / dh));
    for (int y = 0; y < dh; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const Footprint& fy = down[static_cast<std::size_t>(y)];
        for (int sy = fy.first; sy <= fy.last; ++sy) {
            const float wy = sy == fy.first ? fy.firstWeight : sy == fy.last ? fy.lastWeight : 1.0f;
            const std::uint32_t* in = src + static_cast<std::ptrdiff_t>(sy) * srcPitch;
            for (int x = 0; x < dw; ++x) {
                const Footprint& fx = across[static_cast<std::size_t>(x)];
                float a = 0, c0 = 0, c1 = 0, c2 = 0;
                for (int sx = fx.first; sx <= fx.last; ++sx) {
                    const float wx = sx == fx.first ? fx.firstWeight : sx == fx.last ? fx.lastWeight : 1.0f;
                    const std::uint32_t p = in[sx];
                    const float pa = static_cast<float>(p >> 24) * wx;
                    a += pa;
                    c0 += static_cast<float>(p & 255) * pa;
                    c1 += static_cast<float>((p >> 8) & 255) * pa;
                    c2 += static_cast<float>((p >> 16) & 255) * pa;
                }
                float* s = &sum[static_cast<std::size_t>(x) * 4];
                s[0] += a * wy;
                s[1] += c0 * wy;
                s[2] += c1 * wy;
                s[3] += c2 * wy;
            }
        }
        std::uint32_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
        for (int x = 0; x < dw; ++x) {
            const float* s = &sum[static_cast<std::size_t>(x) * 4];
            if (s[0] <= 0) {
                out[x] = 0;
                continue;
            }
            auto byte = [](float v) {
                return static_cast<std::uint32_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
            };
            out[x] = byte(s[0] / area) << 24 | byte(s[3] / s[0]) << 16 | byte(s[2] / s[0]) << 8 |
                     byte(s[1] / s[0]);
        }
    }
}

Scratch::Scratch(std::size_t bytes) : _bytes(bytes) {
#if defined(__linux__)
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    _data = p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
#else
    _data = static_cast<std::uint8_t*>(std::malloc(bytes));
#endif
}

Scratch::~Scratch() {
    if (!_data) {
        return;
    }
#if defined(__linux__)
    munmap(_data, _bytes);
#else
    std::free(_data);
#endif
}

} // namespace engine::resample
