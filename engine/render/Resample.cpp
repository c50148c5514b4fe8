// Resample — an area average, one destination row at a time from the source rows under it.
#include "engine/render/Resample.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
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

// Shrinks a picture fed to it one row at a time, top to bottom, into the destination's memory: each
// source row is spread across the destination's columns once and added into the (at most two)
// destination rows it lies under; a destination row is written as soon as its last source row is in.
class Shrinker {
public:
    Shrinker(int sw, int sh, std::uint32_t* dst, int dw, int dh, int dstPitch)
        : _sw(sw), _dst(dst), _dw(dw), _dh(dh), _dstPitch(dstPitch), _across(static_cast<std::size_t>(sw)),
          _down(footprints(sh, dh)), _spread(static_cast<std::size_t>(dw) * 4 + 4),
          _sum(static_cast<std::size_t>(dw) * 4), _next(static_cast<std::size_t>(dw) * 4),
          _area(static_cast<float>((static_cast<double>(sw) / dw) * (static_cast<double>(sh) / dh))) {
        // Each source texel's share of the destination texels it lies under, across: a texel straddles
        // at most two of them when the picture shrinks.
        const std::vector<Footprint> f = footprints(sw, dw);
        for (Share& c : _across) {
            c = Share{-1, 0, 0};
        }
        for (int x = 0; x < dw; ++x) {
            const Footprint& fx = f[static_cast<std::size_t>(x)];
            for (int sx = fx.first; sx <= fx.last; ++sx) {
                Share& c = _across[static_cast<std::size_t>(sx)];
                if (c.x < 0) {
                    c = Share{x, weight(fx, sx), 0};
                } else {
                    c.w1 += weight(fx, sx);
                }
            }
        }
    }

    void addRow(const std::uint32_t* in) {
        if (_y >= _dh) {
            return;
        }
        spread(in);
        const Footprint& here = _down[static_cast<std::size_t>(_y)];
        add(_sum, weight(here, _sy));
        if (_y + 1 < _dh && _down[static_cast<std::size_t>(_y) + 1].first <= _sy) {
            add(_next, weight(_down[static_cast<std::size_t>(_y) + 1], _sy));
        }
        if (_sy == here.last) {
            emit();
            std::swap(_sum, _next);
            std::fill(_next.begin(), _next.end(), 0.0f);
            ++_y;
        }
        ++_sy;
    }

private:
    struct Share {
        int x;        // the first destination texel
        float w0, w1; // the parts under it and under the next
    };

    static float weight(const Footprint& f, int s) {
        return s == f.first ? f.firstWeight : s == f.last ? f.lastWeight : 1.0f;
    }

    // The row across the destination's columns: alpha, then the colours times alpha.
    void spread(const std::uint32_t* in) {
        std::fill(_spread.begin(), _spread.end(), 0.0f);
        for (int sx = 0; sx < _sw; ++sx) {
            const std::uint32_t p = in[sx];
            const std::uint32_t pa = p >> 24;
            if (pa == 0) {
                continue;
            }
            const Share& c = _across[static_cast<std::size_t>(sx)];
            const float a = static_cast<float>(pa);
            const float v[4] = {a, static_cast<float>(p & 255) * a, static_cast<float>((p >> 8) & 255) * a,
                                static_cast<float>((p >> 16) & 255) * a};
            float* o = &_spread[static_cast<std::size_t>(c.x) * 4];
            for (int k = 0; k < 4; ++k) {
                o[k] += v[k] * c.w0;
                o[4 + k] += v[k] * c.w1; // past the last texel: a spare, whose share is zero
            }
        }
    }

    void add(std::vector<float>& sum, float w) const {
        for (std::size_t i = 0; i < sum.size(); ++i) {
            sum[i] += _spread[i] * w;
        }
    }

    void emit() {
        auto byte = [](float v) {
            return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v + 0.5f), 0, 255));
        };
        std::uint32_t* out = _dst + static_cast<std::ptrdiff_t>(_y) * _dstPitch;
        for (int x = 0; x < _dw; ++x) {
            const float* s = &_sum[static_cast<std::size_t>(x) * 4];
            if (s[0] <= 0) {
                out[x] = 0;
                continue;
            }
            const float inv = 1.0f / s[0];
            out[x] =
                byte(s[0] / _area) << 24 | byte(s[3] * inv) << 16 | byte(s[2] * inv) << 8 | byte(s[1] * inv);
        }
    }

    int _sw;
    std::uint32_t* _dst;
    int _dw, _dh, _dstPitch;
    std::vector<Share> _across;
    std::vector<Footprint> _down;
    std::vector<float> _spread, _sum, _next;
    float _area;
    int _y = 0, _sy = 0;
};

// A damaged file is the caller's to report (once, naming it): libpng's own messages stay quiet.
void quietError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void quietWarning(png_structp, png_const_charp) {}

struct MemoryReader {
    const unsigned char* data;
    std::size_t size, at;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > r->size - r->at) {
        png_error(png, "truncated");
    }
    std::memcpy(out, r->data + r->at, length);
    r->at += length;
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
    Shrinker s(sw, sh, dst, dw, dh, dstPitch);
    for (int y = 0; y < sh; ++y) {
        s.addRow(src + static_cast<std::ptrdiff_t>(y) * srcPitch);
    }
}

Decoded decodePngShrunk(const unsigned char* data, std::size_t size, bool bgra, int width, int height,
                        std::uint32_t* dst, int dw, int dh, int dstPitch) {
    if (!data || size < 8 || width <= 0 || height <= 0 || dw <= 0 || dh <= 0 ||
        png_sig_cmp(data, 0, 8) != 0) {
        return Decoded::Damaged;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Decoded::Damaged;
    }
    // Everything that lives across the reading is made before it: an error jumps back to here.
    MemoryReader reader{data, size, 0};
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    Shrinker shrinker(width, height, dst, dw, dh, dstPitch);
    volatile Decoded result = Decoded::Damaged;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, readFromMemory);
        png_read_info(png, info);
        png_uint_32 w = 0, h = 0;
        int depth = 0, colour = 0, interlace = 0;
        png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
        if (w != static_cast<png_uint_32>(width) || h != static_cast<png_uint_32>(height)) {
            result = Decoded::Damaged;
        } else if (interlace != PNG_INTERLACE_NONE) {
            result = Decoded::Unsupported; // rows come in passes: decoded whole instead
        } else {
            // Any colour type and depth to eight-bit RGBA (or BGRA), as the whole-picture decoder gives it.
            png_set_expand(png);
            png_set_strip_16(png);
            png_set_gray_to_rgb(png);
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            if (bgra) {
                png_set_bgr(png);
            }
            png_read_update_info(png, info);
            if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) {
                result = Decoded::Unsupported;
            } else {
                for (int y = 0; y < height; ++y) {
                    png_read_row(png, reinterpret_cast<png_bytep>(row.data()), nullptr);
                    shrinker.addRow(row.data());
                }
                result = Decoded::Done;
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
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
