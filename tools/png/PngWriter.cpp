// PngWriter — palette or RGBA, zlib level 9, the better of unfiltered and adaptively filtered rows.
#include "PngWriter.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace pngwriter {
namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

struct Palette {
    std::vector<png_color> colours;
    std::vector<png_byte> alphas; // only the entries before the first opaque one
};

// One encoding of rows of `bytesPerPixel` bytes; `filters` is a libpng filter mask.
std::vector<unsigned char> encode(int width, int height, const unsigned char* pixels, int bytesPerPixel,
                                  const Palette* palette, int filters, int level) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_compression_level(png, level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 palette != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette != nullptr) {
        png_set_PLTE(png, info, palette->colours.data(), static_cast<int>(palette->colours.size()));
        if (!palette->alphas.empty()) {
            png_set_tRNS(png, info, palette->alphas.data(), static_cast<int>(palette->alphas.size()),
                         nullptr);
        }
    }
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * bytesPerPixel;
    for (int y = 0; y < height; ++y) {
        png_write_row(png, pixels + static_cast<std::size_t>(y) * stride);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Of the two filterings that win on the game's pictures (glyphs and flat art compress best unfiltered,
// smooth gradients with libpng's adaptive choice), the one that is smaller at zlib's quick default level
// is compressed again at its best: level 9 costs ten times the time, so it is spent once.
std::vector<unsigned char> encodeSmallest(int width, int height, const unsigned char* pixels,
                                          int bytesPerPixel, const Palette* palette) {
    const std::size_t plain =
        encode(width, height, pixels, bytesPerPixel, palette, PNG_FILTER_NONE, 6).size();
    const std::size_t adaptive =
        encode(width, height, pixels, bytesPerPixel, palette, PNG_ALL_FILTERS, 6).size();
    const int filters = adaptive != 0 && adaptive < plain ? PNG_ALL_FILTERS : PNG_FILTER_NONE;
    return encode(width, height, pixels, bytesPerPixel, palette, filters, 9);
}

std::uint32_t pixelValue(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

} // namespace

std::vector<unsigned char> encodeExact(int width, int height, const unsigned char* rgba) {
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        return {};
    }
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::unordered_map<std::uint32_t, int> index;
    for (std::size_t i = 0; i < count && index.size() <= 256; ++i) {
        index.emplace(pixelValue(rgba + i * 4), 0);
    }
    if (index.size() > 256) {
        return encodeSmallest(width, height, rgba, 4, nullptr);
    }
    // Translucent entries first, so the transparency table stops at the first opaque one; sorted, so
    // the same pixels always give the same file.
    std::vector<std::uint32_t> colours;
    for (const auto& entry : index) {
        colours.push_back(entry.first);
    }
    std::sort(colours.begin(), colours.end(), [](std::uint32_t a, std::uint32_t b) {
        const bool opaqueA = (a & 0xFF) == 0xFF, opaqueB = (b & 0xFF) == 0xFF;
        return opaqueA != opaqueB ? opaqueB : a < b;
    });
    Palette palette;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::uint32_t c = colours[i];
        index[c] = static_cast<int>(i);
        palette.colours.push_back(png_color{static_cast<png_byte>(c >> 24), static_cast<png_byte>(c >> 16),
                                            static_cast<png_byte>(c >> 8)});
        if ((c & 0xFF) != 0xFF) {
            palette.alphas.push_back(static_cast<png_byte>(c));
        }
    }
    std::vector<unsigned char> indices(count);
    for (std::size_t i = 0; i < count; ++i) {
        indices[i] = static_cast<unsigned char>(index[pixelValue(rgba + i * 4)]);
    }
    return encodeSmallest(width, height, indices.data(), 1, &palette);
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
    if (bytes.empty()) {
        error = "cannot encode " + path;
        return false;
    }
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot write " + tmp;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool writeExact(const std::string& path, int width, int height, const unsigned char* rgba,
                std::string& error) {
    return writeFile(path, encodeExact(width, height, rgba), error);
}

} // namespace pngwriter
