// PngWriter — how the asset tools write their pictures: the smallest PNG that decodes to exactly the
// pixels given. A picture of at most 256 colours (a one-colour font page, a particle sheet) becomes a
// palette picture of one byte a pixel; any other stays RGBA. Both are compressed at zlib's best level
// with the better of two row filterings. The engine's decoder expands either to the same RGBA.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pngwriter {

// The PNG bytes of `width` x `height` straight (not premultiplied) RGBA pixels, rows top to bottom;
// empty when libpng fails.
std::vector<unsigned char> encodeExact(int width, int height, const unsigned char* rgba);

// Writes encodeExact's bytes to `path` through a temporary file renamed over it, so no reader ever sees
// half a picture; false with `error` set when it cannot.
bool writeExact(const std::string& path, int width, int height, const unsigned char* rgba,
                std::string& error);

// Writes PNG bytes made elsewhere the same way.
bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error);

} // namespace pngwriter
