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
    // Each source texel's share of the destination texels it lies under, across: a texel straddles at
    // most two of them when the picture shrinks.
    struct Share {
        int x;        // the first destination texel
        float w0, w1; // the parts under it and under the next
    };
    std::vector<Share> across(static_cast<std::size_t>(sw));
    {
        const std::vector<Footprint> f = footprints(sw, dw);
        for (Share& c : across) {
            c = Share{-1, 0, 0};
        }
        for (int x = 0; x < dw; ++x) {
            const Footprint& fx = f[static_cast<std::size_t>(x)];
            for (int sx = fx.first; sx <= fx.last; ++sx) {
                const float w = sx == fx.first ? fx.firstWeight : sx == fx.last ? fx.lastWeight : 1.0f;
                Share& c = across[static_cast<std::size_t>(sx)];
                if (c.x < 0) {
                    c = Share{x, w, 0};
                } else {
                    c.w1 += w;
                }
            }
        }
    }
    const std::vector<Footprint> down = footprints(sh, dh);
    // One source row spread across the destination's columns (alpha, then the colours times alpha), and
    // the sums of the destination row being gathered.
    std::vector<float> spread(static_cast<std::size_t>(dw) * 4 + 4), sum(static_cast<std::size_t>(dw) * 4);
    const float area = static_cast<float>((static_cast<double>(sw) / dw) * (static_cast<double>(sh) / dh));
    auto spreadRow = [&](int sy) {
        std::fill(spread.begin(), spread.end(), 0.0f);
        const std::uint32_t* in = src + static_cast<std::ptrdiff_t>(sy) * srcPitch;
        for (int sx = 0; sx < sw; ++sx) {
            const std::uint32_t p = in[sx];
            const std::uint32_t pa = p >> 24;
            if (pa == 0) {
                continue;
            }
            const Share& c = across[static_cast<std::size_t>(sx)];
            const float a = static_cast<float>(pa);
            const float v[4] = {a, static_cast<float>(p & 255) * a, static_cast<float>((p >> 8) & 255) * a,
                                static_cast<float>((p >> 16) & 255) * a};
            float* o = &spread[static_cast<std::size_t>(c.x) * 4];
            for (int k = 0; k < 4; ++k) {
                o[k] += v[k] * c.w0;
                o[4 + k] += v[k] * c.w1; // the spare texel past the end takes the last one's zero share
            }
        }
    };
    auto byte = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v + 0.5f), 0, 255));
    };
    int spreadOf = -1;
    for (int y = 0; y < dh; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const Footprint& fy = down[static_cast<std::size_t>(y)];
        for (int sy = fy.first; sy <= fy.last; ++sy) {
            const float wy = sy == fy.first ? fy.firstWeight : sy == fy.last ? fy.lastWeight : 1.0f;
            if (spreadOf != sy) { // a row under two destination rows is spread once
                spreadRow(sy);
                spreadOf = sy;
            }
            for (std::size_t i = 0; i < sum.size(); ++i) {
                sum[i] += spread[i] * wy;
            }
        }
        std::uint32_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
        for (int x = 0; x < dw; ++x) {
            const float* s = &sum[static_cast<std::size_t>(x) * 4];
            if (s[0] <= 0) {
                out[x] = 0;
                continue;
            }
            const float inv = 1.0f / s[0];
            out[x] =
                byte(s[0] / area) << 24 | byte(s[3] * inv) << 16 | byte(s[2] * inv) << 8 | byte(s[1] * inv);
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
