// Image — an RGBA8 picture in memory, read from and written to PNG files with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Pixels are straight (not premultiplied) RGBA, 4 bytes per pixel, rows top to bottom.
class Image {
public:
    Image() = default;
    Image(int width, int height);

    // Decodes a PNG held in memory; false (and an empty image) when the data is not a readable PNG.
    bool initWithPngData(const unsigned char* data, std::size_t size);
    // Reads a PNG from a full path; logs and returns false when the file is missing or damaged.
    bool initWithPngFile(const std::string& fullPath);
    // Writes the pixels as an RGBA PNG; logs and returns false when the file cannot be written.
    bool savePng(const std::string& fullPath) const;

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    bool isEmpty() const { return _pixels.empty(); }
    std::vector<std::uint8_t>& pixels() { return _pixels; }
    const std::vector<std::uint8_t>& pixels() const { return _pixels; }
    // The four bytes of pixel (x, y), top-left origin; the caller keeps x and y inside.
    std::uint8_t* pixelAt(int x, int y) { return &_pixels[(static_cast<std::size_t>(y) * _width + x) * 4]; }

private:
    int _width = 0, _height = 0;
    std::vector<std::uint8_t> _pixels;
};

} // namespace engine
