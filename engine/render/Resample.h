// Resample — a picture made smaller by averaging the texels each new texel covers.
//
// Pictures are baked denser than most windows show them (two texels a design unit). Where the CPU
// samples the nearest texel, a window at a scale below that skips rows and columns of texels (a glyph's
// thin stroke vanishes) and reads more memory than it shows; a picture resampled to the frame's own
// scale once, when it is decoded, keeps every stroke, takes a fraction of the memory and is read a
// texel a pixel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::resample {

// The size a side of `size` texels has at `factor` (0 < factor <= 1): at least one texel.
int scaledSide(int size, float factor);

// Writes `src` (sw x sh pixels, `srcPitch` pixels a row, 4 bytes each with alpha in the top byte)
// shrunk to dw x dh into `dst` (`dstPitch` pixels a row). Every texel of the result is the average of
// the source area it covers, weighted by that area and by alpha (clear texels do not darken edges).
void shrink(const std::uint32_t* src, int sw, int sh, int srcPitch, std::uint32_t* dst, int dw, int dh,
            int dstPitch);

// Decodes a PNG of width x height row by row, each row straight into the shrinking (no picture of the
// whole file is ever held), into dw x dh pixels of `dst`, four bytes each, RGBA or (`bgra`) BGRA.
// Unsupported: an interlaced file, whose rows come in passes (decode it whole and shrink that).
enum class Decoded { Done, Damaged, Unsupported };
Decoded decodePngShrunk(const unsigned char* data, std::size_t size, bool bgra, int width, int height,
                        std::uint32_t* dst, int dw, int dh, int dstPitch);

// A buffer of bytes that goes back to the system as soon as it is freed, whatever the allocator would
// keep: a picture decoded only to be resampled must not raise the game's memory for good.
class Scratch {
public:
    explicit Scratch(std::size_t bytes);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::uint8_t* data() const { return _data; }

private:
    std::uint8_t* _data = nullptr;
    std::size_t _bytes = 0;
};

} // namespace engine::resample
