// Renderer — the frame's signature, the cross-fade's offscreen picture and reading the frame back.
#include "engine/render/Renderer.h"

#include "engine/base/Log.h"
#include "engine/render/Image.h"

#include <cstring>
#include <utility>

namespace engine {

void Renderer::beginSignature() {
    _signing = true;
    // The view and the frame are part of the picture: a resize or a letterbox change redraws.
    const float view[9] = {_viewScale,
                           _viewOffsetX,
                           _viewOffsetY,
                           _picture.origin.x,
                           _picture.origin.y,
                           _picture.size.width,
                           _picture.size.height,
                           static_cast<float>(_frameW),
                           static_cast<float>(_frameH)};
    _signature = 0xcbf29ce484222325ull;
    sign(view, sizeof view);
    sign(&_frameColor, sizeof _frameColor);
}

std::uint64_t Renderer::endSignature() {
    _signing = false;
    return _signature;
}

void Renderer::sign(const void* data, std::size_t bytes) {
    // FNV-1a over 32-bit words: cheap next to drawing, and any changed value changes the hash.
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint64_t h = _signature;
    std::size_t i = 0;
    for (; i + 4 <= bytes; i += 4) {
        std::uint32_t w;
        std::memcpy(&w, p + i, 4);
        h = (h ^ w) * 0x100000001b3ull;
    }
    for (; i < bytes; ++i) {
        h = (h ^ p[i]) * 0x100000001b3ull;
    }
    _signature = h;
}

void Renderer::signQuad(const void* texture, const Quad& q, BlendMode blend) {
    const float f[16] = {q.bl.x,   q.bl.y,   q.br.x,   q.br.y,   q.tl.x,   q.tl.y,   q.tr.x,   q.tr.y,
                         q.uvBl.x, q.uvBl.y, q.uvBr.x, q.uvBr.y, q.uvTl.x, q.uvTl.y, q.uvTr.x, q.uvTr.y};
    // Widened first: a pointer may have 32 bits (wasm32, armeabi-v7a), where shifting it by 32 is undefined.
    const auto id = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(texture));
    const std::uint32_t rest[4] = {
        static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(id >> 32),
        static_cast<std::uint32_t>(blend),
        static_cast<std::uint32_t>(q.color.r) | static_cast<std::uint32_t>(q.color.g) << 8 |
            static_cast<std::uint32_t>(q.color.b) << 16 | static_cast<std::uint32_t>(q.color.a) << 24};
    sign(f, sizeof f);
    sign(rest, sizeof rest);
}

SDL_Texture* Renderer::fadeTarget() {
    _fadedThisFrame = true;
    if (_fadeTarget && (_fadeW != _frameW || _fadeH != _frameH)) {
        SDL_DestroyTexture(_fadeTarget);
        _fadeTarget = nullptr;
    }
    if (!_fadeTarget) {
        _fadeTarget = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                        _frameW, _frameH);
        if (!_fadeTarget) {
            ELOG_ERROR("Renderer: no offscreen target for the cross-fade: %s", SDL_GetError());
            return nullptr;
        }
        _fadeW = _frameW;
        _fadeH = _frameH;
    }
    return _fadeTarget;
}

void Renderer::drawFaded(std::uint8_t alpha, const std::function<void()>& draw) {
    if (!draw || alpha == 0) {
        return;
    }
    if (_signing) {
        // The fade's strength, then what is faded, marked off from what follows it.
        const std::uint32_t mark = 0xFADE0000u | alpha;
        sign(&mark, sizeof mark);
        draw();
        const std::uint32_t end = 0xFADEFFFFu;
        sign(&end, sizeof end);
        return;
    }
    // The faded scene goes through an offscreen picture: the tiles cannot follow it.
    _frameWhole = true;
    flush();
    SDL_Texture* target = _fadeNested ? nullptr : fadeTarget();
    if (!target || alpha == 255) {
        // Without a target (or with nothing to fade) the scene is drawn as it is rather than not at all.
        draw();
        return;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    if (SDL_SetRenderTarget(_renderer, target) != 0) {
        ELOG_ERROR("Renderer: cannot draw offscreen: %s", SDL_GetError());
        draw();
        return;
    }
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
    SDL_RenderClear(_renderer);
    _fadeNested = true;
    draw();
    flush();
    _fadeNested = false;
    SDL_SetRenderTarget(_renderer, previous);

    // The offscreen picture holds premultiplied colour (straight quads blended over transparent black).
    SDL_Color c{255, 255, 255, alpha};
    if (SDL_SetTextureBlendMode(target, _premultipliedOver) == 0) {
        c = SDL_Color{alpha, alpha, alpha, alpha};
    } else {
        SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
    }
    float w = static_cast<float>(_frameW), h = static_cast<float>(_frameH);
    SDL_Vertex v[6] = {{{0, h}, c, {0, 1}}, {{w, h}, c, {1, 1}}, {{0, 0}, c, {0, 0}},
                       {{w, h}, c, {1, 1}}, {{w, 0}, c, {1, 0}}, {{0, 0}, c, {0, 0}}};
    if (SDL_RenderGeometry(_renderer, target, v, 6, nullptr, 0) != 0) {
        ELOG_ERROR("Renderer: cross-fade failed: %s", SDL_GetError());
    }
    ++_drawCalls;
}

void Renderer::requestScreenshot(const std::string& pngPath, std::function<void(bool)> done) {
    // The saved picture is the frame as drawn whole, whatever the tiles say.
    _forceFull = true;
    _shotPath = pngPath;
    _shotDone = std::move(done);
}

std::vector<std::uint32_t> Renderer::readPixels(int& width, int& height) {
    flush();
    width = height = 0;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(_frameW) * _frameH);
    if (out.empty() ||
        SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, out.data(), _frameW * 4) != 0) {
        ELOG_ERROR("Renderer: cannot read the frame back: %s", SDL_GetError());
        return {};
    }
    width = _frameW;
    height = _frameH;
    return out;
}

bool Renderer::saveScreenshot(const std::string& pngPath) {
    flush();
    Image img(_frameW, _frameH);
    if (img.isEmpty() || SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, img.pixels().data(),
                                              _frameW * 4) != 0) {
        ELOG_ERROR("Renderer: cannot read the frame back: %s", SDL_GetError());
        return false;
    }
    return img.savePng(pngPath);
}

} // namespace engine
