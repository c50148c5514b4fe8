// OpaqueTexels — a picture's wholly opaque blocks, summed for rectangle questions.
#include "engine/render/OpaqueTexels.h"

#include <algorithm>

namespace engine {

// Marks each block that has a texel less than fully opaque, then turns the marks into a
// summed-area table, so allOpaque answers for a rectangle of any size with four lookups.
void OpaqueTexels::build(const softfill::Pixels& pixels) {
    _w = pixels.data ? pixels.width : 0;
    _h = pixels.data ? pixels.height : 0;
    _bw = (_w + kBlock - 1) / kBlock;
    _bh = (_h + kBlock - 1) / kBlock;
    std::vector<std::uint8_t> clear(static_cast<std::size_t>(_bw) * _bh, 0);
    for (int y = 0; y < _h; ++y) {
        const std::uint32_t* row = pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.pitch;
        std::uint8_t* blocks = &clear[static_cast<std::size_t>(y / kBlock) * _bw];
        for (int x = 0; x < _w; ++x) {
            // Alpha is the top byte, so a value below 0xFF000000 has alpha under 255 whatever its
            // colour.
            if (row[x] < 0xFF000000u) {
                blocks[x / kBlock] = 1;
            }
        }
    }
    const int stride = _bw + 1;
    // The extra zero row and column let a rectangle starting at block 0 subtract without a special
    // case.
    _notOpaque.assign(static_cast<std::size_t>(stride) * (_bh + 1), 0);
    for (int by = 0; by < _bh; ++by) {
        std::uint32_t line = 0;
        for (int bx = 0; bx < _bw; ++bx) {
            line += clear[static_cast<std::size_t>(by) * _bw + bx];
            _notOpaque[static_cast<std::size_t>(by + 1) * stride + bx + 1] =
                _notOpaque[static_cast<std::size_t>(by) * stride + bx + 1] + line;
        }
    }
}

// The bounds are inclusive texels. Whole blocks are tested, so a clear texel outside the rectangle
// but in a block it touches also gives false.
bool OpaqueTexels::allOpaque(int u0, int u1, int v0, int v1) const {
    if (u0 > u1 || v0 > v1 || u0 < 0 || v0 < 0 || u1 >= _w || v1 >= _h) {
        return false;
    }
    const int bx0 = u0 / kBlock, bx1 = u1 / kBlock + 1, by0 = v0 / kBlock, by1 = v1 / kBlock + 1;
    const std::size_t stride = static_cast<std::size_t>(_bw) + 1;
    auto at = [&](int bx, int by) { return _notOpaque[static_cast<std::size_t>(by) * stride + bx]; };
    return at(bx1, by1) - at(bx0, by1) - at(bx1, by0) + at(bx0, by0) == 0;
}

} // namespace engine
