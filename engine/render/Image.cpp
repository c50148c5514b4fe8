// Image — PNG decoding and encoding through libpng's simplified API (no setjmp, no partial state).
#include "engine/render/Image.h"

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

#include <png.h>

#include <cstring>

namespace engine {
namespace {
// Larger pictures are refused: no texture of the game comes near it, and it bounds the allocation a
// damaged header could ask for.
constexpr png_uint_32 kMaxSide = 16384;
} // namespace

Image::Image(int width, int height)
    : _width(width > 0 ? width : 0), _height(height > 0 ? height : 0),
      _pixels(static_cast<std::size_t>(_width) * _height * 4, 0) {}

bool Image::initWithPngData(const unsigned char* data, std::size_t size) {
    _width = _height = 0;
    _pixels.clear();
    if (!data || size == 0) {
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) {
        return false;
    }
    if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide) {
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> buf(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    _width = static_cast<int>(img.width);
    _height = static_cast<int>(img.height);
    _pixels = std::move(buf);
    return true;
}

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
    if (!png_image_write_to_file(&img, fullPath.c_str(), 0, _pixels.data(), 0, nullptr)) {
        ELOG_ERROR("Image: cannot write %s: %s", fullPath.c_str(), img.message);
        png_image_free(&img);
        return false;
    }
    return true;
}

} // namespace engine
