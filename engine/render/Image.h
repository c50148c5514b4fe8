// Image — an RGBA8 picture in memory, read from and written to PNG files with libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// An allocator that leaves new bytes uninitialised: a decoder writes every pixel at once, so zero-filling
// the buffer first would only cost time. Elements given a value (Image(w, h)'s blank picture) get it.
template <class T> struct UninitializedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UninitializedAllocator<U>; };
    UninitializedAllocator() = default;
    template <class U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};
using PixelBuffer = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

// The order of the four bytes of a decoded pixel. BGRA is SDL's ARGB8888 on a little-endian machine,
// the format most renderers draw from without converting.
enum class PixelOrder { RGBA, BGRA };

// Pixels are straight (not premultiplied) RGBA, 4 bytes per pixel, rows top to bottom.
class Image {
public:
    Image() = default;
    // A transparent black picture.
    Image(int width, int height);

    // Decodes a PNG held in memory; false (and an empty image) when the data is not a readable PNG.
    bool initWithPngData(const unsigned char* data, std::size_t size);
    // Reads a PNG from a full path; logs and returns false when the file is missing or damaged.
    bool initWithPngFile(const std::string& fullPath);
    // Writes the pixels as an RGBA PNG; logs and returns false when the file cannot be written.
    bool savePng(const std::string& fullPath) const;

    // The size a PNG says it has, from its header alone; false when the data does not start like a PNG
    // of a size the engine accepts.
    static bool readPngSize(const unsigned char* data, std::size_t size, int& width, int& height);
    // The same for a file, reading only its first bytes.
    static bool readPngFileSize(const std::string& fullPath, int& width, int& height);
    // Decodes a PNG straight into caller memory: `height` rows `pitch` bytes apart, 4 bytes a pixel in
    // `order`. False when the data is damaged or its size is not width x height.
    static bool decodePngInto(const unsigned char* data, std::size_t size, PixelOrder order,
                              std::uint8_t* dst, int pitch, int width, int height);

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    bool isEmpty() const { return _pixels.empty(); }
    PixelBuffer& pixels() { return _pixels; }
    const PixelBuffer& pixels() const { return _pixels; }
    // The four bytes of pixel (x, y), top-left origin; the caller keeps x and y inside.
    std::uint8_t* pixelAt(int x, int y) { return &_pixels[(static_cast<std::size_t>(y) * _width + x) * 4]; }

private:
    int _width = 0, _height = 0;
    PixelBuffer _pixels;
};

} // namespace engine
