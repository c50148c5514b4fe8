// Texture — PNG decoding up front, lazy upload, and a registry of live textures for context loss.
#include "engine/render/Texture.h"

#include "engine/base/Log.h"

#include <SDL.h>

#include <algorithm>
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

// The pixel format the renderer blits fastest, when it is a plain 32-bit one with alpha.
Uint32 preferredFormat(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            Uint32 f = info.texture_formats[i];
            if (f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_ABGR8888 ||
                f == SDL_PIXELFORMAT_RGBA8888 || f == SDL_PIXELFORMAT_BGRA8888) {
                return f;
            }
        }
    }
    return SDL_PIXELFORMAT_RGBA32;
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
    Image img;
    if (!img.initWithPngFile(fullPath)) {
        return false;
    }
    _path = fullPath;
    return initWithImage(std::move(img));
}

bool Texture::initWithImage(Image image) {
    if (image.isEmpty()) {
        ELOG_ERROR("Texture: empty picture");
        return false;
    }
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

bool Texture::upload(SDL_Renderer* renderer) {
    if (_pending.isEmpty()) {
        if (_path.empty() || !_pending.initWithPngFile(_path)) {
            ELOG_ERROR("Texture: cannot reload %s", _path.c_str());
            return false;
        }
        if (_pending.getWidth() != _width || _pending.getHeight() != _height) {
            // The file changed under us; frames measured on the old size would sample garbage.
            ELOG_ERROR("Texture: %s changed size since it was loaded", _path.c_str());
            _pending = Image();
            return false;
        }
    }
    Uint32 format = preferredFormat(renderer);
    SDL_Texture* tex = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, _width, _height);
    if (!tex) {
        ELOG_ERROR("Texture: cannot create a %dx%d texture: %s", _width, _height, SDL_GetError());
        return false;
    }
    int pitch = _width * 4;
    bool ok;
    if (format == SDL_PIXELFORMAT_RGBA32) {
        ok = SDL_UpdateTexture(tex, nullptr, _pending.pixels().data(), pitch) == 0;
    } else {
        std::vector<std::uint8_t> converted(_pending.pixels().size());
        ok = SDL_ConvertPixels(_width, _height, SDL_PIXELFORMAT_RGBA32, _pending.pixels().data(), pitch,
                               format, converted.data(), pitch) == 0 &&
             SDL_UpdateTexture(tex, nullptr, converted.data(), pitch) == 0;
    }
    if (!ok) {
        ELOG_ERROR("Texture: cannot upload pixels: %s", SDL_GetError());
        SDL_DestroyTexture(tex);
        return false;
    }
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    _sdl = tex;
    _owner = renderer;
    if (!_path.empty()) {
        _pending = Image(); // the file can give them again
    }
    return true;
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
