// Texture — the PNG header read at load, decoding at first draw, and a registry of live textures for
// context loss.
#include "engine/render/Texture.h"

#include "engine/base/Log.h"
#include "engine/render/Resample.h"
#include "engine/resources/FileUtils.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {
// Every live texture: a renderer that goes away must drop the SDL copies it owns. Never destroyed: a
// library host ends the process without tearing the caches down, and textures those caches still hold
// leave this list during exit, after any static list would be gone.
std::vector<Texture*>& registry() {
    static auto* all = new std::vector<Texture*>();
    return *all;
}

long g_decodes = 0;
long g_reuploads = 0;
std::uint64_t g_nextUid = 1;

// The 32-bit format with alpha that the renderer draws from without converting: BGRA bytes (ARGB8888 on
// a little-endian machine) when it has it, which is what the software renderer's frame is made of, else
// RGBA bytes, which SDL converts itself where a renderer lacks them.
Uint32 preferredFormat(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            if (info.texture_formats[i] == SDL_PIXELFORMAT_BGRA32) {
                return SDL_PIXELFORMAT_BGRA32;
            }
        }
    }
    return SDL_PIXELFORMAT_RGBA32;
}

bool isSoftware(SDL_Renderer* r) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}
} // namespace

namespace {
PixelFormat& defaultFormat() {
    static PixelFormat f = PixelFormat::RGBA8888;
    return f;
}
} // namespace

void Texture::setDefaultPixelFormat(PixelFormat f) {
    defaultFormat() = f;
}
PixelFormat Texture::getDefaultPixelFormat() {
    return defaultFormat();
}

RefPtr<Texture> Texture::createWithFile(const std::string& fullPath) {
    RefPtr<Texture> t(new Texture());
    if (!t->initWithFile(fullPath)) {
        return nullptr;
    }
    return t;
}

RefPtr<Texture> Texture::createWithImage(Image image) {
    RefPtr<Texture> t(new Texture());
    if (!t->initWithImage(std::move(image))) {
        return nullptr;
    }
    return t;
}

bool Texture::initWithFile(const std::string& fullPath) {
    int w = 0, h = 0;
    if (!FileUtils::getInstance()->isFileExist(fullPath)) {
        ELOG_ERROR("Texture: cannot read %s", fullPath.c_str());
        return false;
    }
    if (!Image::readPngFileSize(fullPath, w, h)) {
        ELOG_ERROR("Texture: %s is not a readable PNG", fullPath.c_str());
        return false;
    }
    _path = fullPath;
    _uid = g_nextUid++;
    _width = w;
    _height = h;
    registry().push_back(this);
    return true;
}

bool Texture::initWithImage(Image image) {
    if (image.isEmpty()) {
        ELOG_ERROR("Texture: empty picture");
        return false;
    }
    _uid = g_nextUid++;
    _width = image.getWidth();
    _height = image.getHeight();
    _pending = std::move(image);
    registry().push_back(this);
    return true;
}

Texture::~Texture() {
    releaseDeviceTexture();
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

SDL_Texture* Texture::getSDLTexture(SDL_Renderer* renderer) {
    if (_sdl && _owner == renderer) {
        return _sdl;
    }
    if (_broken || !renderer) {
        return nullptr;
    }
    releaseDeviceTexture();
    if (!upload(renderer)) {
        _broken = true;
        return nullptr;
    }
    return _sdl;
}

SDL_Texture* Texture::getSDLTexture(SDL_Renderer* renderer, float pixelsPerUnit) {
    float want = 1;
    if (pixelsPerUnit > 0 && _density > 0 && !_path.empty() && pixelsPerUnit < _density) {
        // In steps of 1/32: a window resized a little keeps its pictures.
        want = std::min(1.0f, std::ceil(pixelsPerUnit / _density * 32.0f) / 32.0f);
    }
    if (_sdl && _owner == renderer && want != _shrink) {
        releaseDeviceTexture();
    }
    _wantShrink = want;
    return getSDLTexture(renderer);
}

long Texture::getDecodeCount() {
    return g_decodes;
}

long Texture::getReuploadCount() {
    return g_reuploads;
}

bool Texture::upload(SDL_Renderer* renderer) {
    Uint32 format = preferredFormat(renderer);
    const bool software = isSoftware(renderer);
    _shrink = 1; // unless the upload resamples
    SDL_Texture* tex =
        _path.empty() ? uploadPending(renderer, format, software) : uploadFile(renderer, format, software);
    if (!tex) {
        return false;
    }
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    if (_uploads++ > 0) {
        ++g_reuploads;
    }
    _sdl = tex;
    _owner = renderer;
    return true;
}

SDL_Texture* Texture::uploadFile(SDL_Renderer* renderer, std::uint32_t format, bool software) {
    bool read = false;
    std::vector<unsigned char> data = FileUtils::getInstance()->getFileData(_path, &read);
    int w = 0, h = 0;
    if (!read || !Image::readPngSize(data.data(), data.size(), w, h)) {
        ELOG_ERROR("Texture: cannot read %s", _path.c_str());
        return nullptr;
    }
    if (w != _width || h != _height) {
        // The file changed under us; frames measured on the old size would sample garbage.
        ELOG_ERROR("Texture: %s changed size since it was loaded", _path.c_str());
        return nullptr;
    }
    if (software && _wantShrink < 1) {
        return uploadShrunk(renderer, format, data);
    }
    const PixelOrder order = format == SDL_PIXELFORMAT_BGRA32 ? PixelOrder::BGRA : PixelOrder::RGBA;
    // The software renderer's textures are plain memory: the PNG is decoded into it directly (and the
    // frame filled from it where the CPU draws). Other
    // renderers take the pixels from one buffer that goes as soon as they have them.
    SDL_Texture* tex = SDL_CreateTexture(
        renderer, format, software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) {
        ELOG_ERROR("Texture: cannot create a %dx%d texture: %s", w, h, SDL_GetError());
        return nullptr;
    }
    ++g_decodes;
    bool ok = false;
    if (software) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) == 0) {
            ok = Image::decodePngInto(data.data(), data.size(), order, static_cast<std::uint8_t*>(pixels),
                                      pitch, w, h);
            SDL_UnlockTexture(tex);
        }
    } else {
        PixelBuffer pixels(static_cast<std::size_t>(w) * h * 4);
        ok = Image::decodePngInto(data.data(), data.size(), order, pixels.data(), w * 4, w, h) &&
             SDL_UpdateTexture(tex, nullptr, pixels.data(), w * 4) == 0;
    }
    if (!ok) {
        ELOG_ERROR("Texture: %s is damaged and cannot be shown", _path.c_str());
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    return tex;
}

SDL_Texture* Texture::uploadShrunk(SDL_Renderer* renderer, std::uint32_t format,
                                   const std::vector<unsigned char>& png) {
    const int w = resample::scaledSide(_width, _wantShrink), h = resample::scaledSide(_height, _wantShrink);
    SDL_Texture* tex = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!tex) {
        ELOG_ERROR("Texture: cannot create a %dx%d texture: %s", w, h, SDL_GetError());
        return nullptr;
    }
    ++g_decodes;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) {
        ELOG_ERROR("Texture: cannot fill a %dx%d texture: %s", w, h, SDL_GetError());
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    auto* out = static_cast<std::uint32_t*>(pixels);
    const bool bgra = format == SDL_PIXELFORMAT_BGRA32;
    resample::Decoded decoded =
        resample::decodePngShrunk(png.data(), png.size(), bgra, _width, _height, out, w, h, pitch / 4);
    if (decoded == resample::Decoded::Unsupported) {
        // Rows in passes: the whole picture first, in memory that goes back as soon as it is shrunk.
        resample::Scratch full(static_cast<std::size_t>(_width) * _height * 4);
        const PixelOrder order = bgra ? PixelOrder::BGRA : PixelOrder::RGBA;
        decoded = full.data() && Image::decodePngInto(png.data(), png.size(), order, full.data(), _width * 4,
                                                      _width, _height)
                      ? resample::Decoded::Done
                      : resample::Decoded::Damaged;
        if (decoded == resample::Decoded::Done) {
            resample::shrink(reinterpret_cast<const std::uint32_t*>(full.data()), _width, _height, _width,
                             out, w, h, pitch / 4);
        }
    }
    SDL_UnlockTexture(tex);
    if (decoded != resample::Decoded::Done) {
        ELOG_ERROR("Texture: %s is damaged and cannot be shown", _path.c_str());
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    _shrink = _wantShrink;
    return tex;
}

SDL_Texture* Texture::uploadPending(SDL_Renderer* renderer, std::uint32_t format, bool software) {
    if (_pending.isEmpty()) {
        return nullptr;
    }
    // The software renderer's textures stay readable (streaming), so the frame can be filled from them.
    SDL_Texture* tex = SDL_CreateTexture(
        renderer, format, software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, _width, _height);
    if (!tex) {
        ELOG_ERROR("Texture: cannot create a %dx%d texture: %s", _width, _height, SDL_GetError());
        return nullptr;
    }
    int pitch = _width * 4;
    bool ok;
    if (format == SDL_PIXELFORMAT_RGBA32) {
        ok = SDL_UpdateTexture(tex, nullptr, _pending.pixels().data(), pitch) == 0;
    } else {
        PixelBuffer converted(_pending.pixels().size());
        ok = SDL_ConvertPixels(_width, _height, SDL_PIXELFORMAT_RGBA32, _pending.pixels().data(), pitch,
                               format, converted.data(), pitch) == 0 &&
             SDL_UpdateTexture(tex, nullptr, converted.data(), pitch) == 0;
    }
    if (!ok) {
        ELOG_ERROR("Texture: cannot upload pixels: %s", SDL_GetError());
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    return tex;
}

void Texture::releaseDeviceTexture() {
    if (_sdl) {
        SDL_DestroyTexture(_sdl);
    }
    _sdl = nullptr;
    _owner = nullptr;
    _broken = false;
}

void Texture::releaseAllDeviceTextures(SDL_Renderer* renderer) {
    for (Texture* t : registry()) {
        if (!renderer || t->_owner == renderer) {
            t->releaseDeviceTexture();
        }
    }
}

int Texture::releaseIdle(SDL_Renderer* renderer, long before) {
    int released = 0;
    for (Texture* t : registry()) {
        if (t->_sdl && t->_owner == renderer && t->_lastDrawn < before) {
            t->releaseDeviceTexture();
            ++released;
        }
    }
    return released;
}

std::size_t Texture::getResidentBytes() {
    std::size_t total = 0;
    for (const Texture* t : registry()) {
        int w = 0, h = 0;
        if (t->_sdl && SDL_QueryTexture(t->_sdl, nullptr, nullptr, &w, &h) == 0) {
            total += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        }
    }
    return total;
}

Texture* Texture::findLive(const std::string& fullPath) {
    if (fullPath.empty()) {
        return nullptr;
    }
    for (Texture* t : registry()) {
        if (t->_path == fullPath) {
            return t;
        }
    }
    return nullptr;
}

} // namespace engine
