// OpaqueTexels — which blocks of a picture are wholly opaque, so a frame can tell that a popup's panel
// hides everything under it.
//
// A tile of the frame wholly under opaque texels of a later picture shows that picture alone: what lies
// under it (turning sun rays, falling snow) can change without the tile being drawn again. The picture is
// summed in blocks of kBlock x kBlock texels (a block counts only when every texel in it is opaque), so
// a question about any rectangle of texels costs four reads, and the summary is a small fraction of the
// picture's own memory.
#pragma once

#include "engine/render/SoftwareFill.h"

#include <cstdint>
#include <vector>

namespace engine {

class OpaqueTexels {
public:
    static constexpr int kBlock = 8;

    // Sums `pixels` (0xAARRGGBB); an empty picture has no opaque texel.
    void build(const softfill::Pixels& pixels);
    // Whether every texel of columns u0..u1 and rows v0..v1 (inclusive) is opaque. It may answer no for
    // a rectangle that is opaque but shares a block with a texel that is not; it never answers yes wrongly.
    bool allOpaque(int u0, int u1, int v0, int v1) const;

private:
    int _w = 0, _h = 0, _bw = 0, _bh = 0;
    // Blocks that are not wholly opaque, summed over every block above and left of each: (bw+1) x (bh+1).
    std::vector<std::uint32_t> _notOpaque;
};

} // namespace engine
