// Image — PNG decoding and encoding through libpng's simplified API (no setjmp, no partial state).
#include "engine/render/Image.h"

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace engine {
namespace {
// Larger pictures are refused: no texture of the game comes near it, and it bounds the allocation a
// damaged header could ask for.
constexpr std::uint32_t kMaxSide = 16384;
// The signature and the IHDR chunk up to the colour type: all a size needs.
constexpr std::size_t kHeaderBytes = 8 + 8 + 13;

// Bytes 00 00 01 00 give 256. Each shifted byte is widened to unsigned first, because as a plain
// int a top byte of 0x80 or more would shift into the sign bit.
std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
} // namespace

// A negative side becomes 0, which leaves the picture empty. _pixels is declared after the sides,
// so it can be sized from them, and the explicit 0 is what makes the allocator fill the bytes.
Image::Image(int width, int height)
    : _width(width > 0 ? width : 0), _height(height > 0 ? height : 0),
      _pixels(static_cast<std::size_t>(_width) * _height * 4, 0) {}

bool Image::readPngSize(const unsigned char* data, std::size_t size, int& width, int& height) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size test comes first, so the reads below stay inside the data. After the 8 signature
    // bytes come the chunk length (13 for IHDR) at 8, its name at 12, width at 16, height at 20,
    // depth at 24 and colour type at 25.
    if (!data || size < kHeaderBytes || std::memcmp(data, kSignature, 8) != 0 ||
        bigEndian32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        return false;
    }
    std::uint32_t w = bigEndian32(data + 16), h = bigEndian32(data + 20);
    unsigned depth = data[24], colour = data[25];
    // The bit depths PNG allows for each colour type; anything else is a damaged header.
    bool legal = (colour == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                 (colour == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                 ((colour == 2 || colour == 4 || colour == 6) && (depth == 8 || depth == 16));
    // The limit is checked while the values are unsigned, so the casts cannot overflow. The
    // largest accepted picture needs 16384 * 16384 * 4 bytes, 1 GiB. On failure the outputs are
    // left untouched.
    if (!legal || w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool Image::readPngFileSize(const std::string& fullPath, int& width, int& height) {
    std::FILE* f = std::fopen(fullPath.c_str(), "rb");
    if (!f) {
        return false;
    }
    unsigned char head[kHeaderBytes];
    // A file shorter than the header gives a small n, which readPngSize refuses.
    std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return readPngSize(head, n, width, height);
}

bool Image::decodePngInto(const unsigned char* data, std::size_t size, PixelOrder order, std::uint8_t* dst,
                          int pitch, int width, int height) {
    if (!data || size == 0 || !dst || width <= 0 || height <= 0 || pitch < width * 4) {
        return false;
    }
    png_image img;
    // libpng requires the struct zeroed, with only the version set, before reading begins.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) {
        return false;
    }
    // libpng writes as many rows and columns as the PNG itself declares, so another size could run
    // past dst.
    if (img.width != static_cast<png_uint_32>(width) || img.height != static_cast<png_uint_32>(height)) {
        png_image_free(&img);
        return false;
    }
    // Set after the begin call, which fills in the file's own format. libpng then converts
    // palette, grey or 16-bit pictures to four 8-bit channels.
    img.format = order == PixelOrder::BGRA ? PNG_FORMAT_BGRA : PNG_FORMAT_RGBA;
    // The stride counts components, not bytes; at one byte each the two agree, so pitch fits as it
    // is.
    if (!png_image_finish_read(&img, nullptr, dst, pitch, nullptr)) {
        png_image_free(&img);
        return false;
    }
    return true;
}

// The picture is emptied first and the sides are set only after a full decode, so a failure leaves
// no size without pixels.
bool Image::initWithPngData(const unsigned char* data, std::size_t size) {
    _width = _height = 0;
    _pixels.clear();
    int w = 0, h = 0;
    if (!readPngSize(data, size, w, h)) {
        return false;
    }
    PixelBuffer buf(static_cast<std::size_t>(w) * h * 4);
    if (!decodePngInto(data, size, PixelOrder::RGBA, buf.data(), w * 4, w, h)) {
        return false;
    }
    _width = w;
    _height = h;
    _pixels = std::move(buf);
    return true;
}

// A file that cannot be read returns before the current picture is touched; one that cannot be
// decoded leaves it empty.
bool Image::initWithPngFile(const std::string& fullPath) {
    bool ok = false;
    std::vector<unsigned char> data = FileUtils::getInstance()->getFileData(fullPath, &ok);
    if (!ok) {
        ELOG_ERROR("Image: cannot read %s", fullPath.c_str());
        return false;
    }
    if (!initWithPngData(data.data(), data.size())) {
        ELOG_ERROR("Image: %s is not a readable PNG", fullPath.c_str());
        return false;
    }
    return true;
}

bool Image::savePng(const std::string& fullPath) const {
    if (isEmpty()) {
        ELOG_ERROR("Image: nothing to write to %s", fullPath.c_str());
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(_width);
    img.height = static_cast<png_uint_32>(_height);
    img.format = PNG_FORMAT_RGBA;
    // Screenshots are written often (tests, demos) and read rarely: speed over a few percent of size.
    img.flags = PNG_IMAGE_FLAG_FAST;
    // A stride of 0 means tightly packed rows, so _pixels must still hold width * height * 4
    // bytes, even if a caller changed it through pixels().
    if (!png_image_write_to_file(&img, fullPath.c_str(), 0, _pixels.data(), 0, nullptr)) {
        ELOG_ERROR("Image: cannot write %s: %s", fullPath.c_str(), img.message);
        png_image_free(&img);
        return false;
    }
    return true;
}

} // namespace engine
