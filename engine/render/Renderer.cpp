// Renderer — quad batching over SDL_RenderGeometry, the cross-fade target and pixel read-back.
#include "engine/render/Renderer.h"

#include "engine/base/Log.h"
#include "engine/render/TileDamage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace engine {
namespace {
SDL_Color toSDL(Color4B c) {
    return SDL_Color{c.r, c.g, c.b, c.a};
}

// Texels of `source` a pixel of the quad crosses, along its more squeezed side.
float texelsPerPixel(const softfill::Corners& q, const softfill::Pixels& source) {
    auto length = [](Vec2 a, Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); };
    const float w = static_cast<float>(source.width), h = static_cast<float>(source.height);
    const float across = length(q.bl, q.br), up = length(q.bl, q.tl);
    const float texAcross = std::hypot((q.uvBr.x - q.uvBl.x) * w, (q.uvBr.y - q.uvBl.y) * h);
    const float texUp = std::hypot((q.uvTl.x - q.uvBl.x) * w, (q.uvTl.y - q.uvBl.y) * h);
    return std::max(across > 0 ? texAcross / across : 0.0f, up > 0 ? texUp / up : 0.0f);
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

SDL_BlendMode toSDL(BlendMode b) {
    switch (b) {
    case BlendMode::Additive:
        return SDL_BLENDMODE_ADD;
    case BlendMode::Opaque:
        return SDL_BLENDMODE_NONE;
    case BlendMode::Alpha:
        break;
    }
    return SDL_BLENDMODE_BLEND;
}

// How far back a quad looks for a batch of its own: far enough for the few atlases of a screen, short
// enough that a frame of many small batches stays cheap to gather.
constexpr std::size_t kBatchLookBack = 16;

// Pictures at least this large (pixels) are hashed by what they sample, smaller ones by their corners.
constexpr float kSampledArea = 64.0f * 256;

// Changed rectangles handed to the window one by one; more go as the one rectangle round them.
constexpr std::size_t kMaxPresentRects = 96;

// Frames a picture's opaque-texel summary is kept after it was last drawn.
constexpr long kOpaqueKeptFrames = 120;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    return TileDamage::mix(h, v);
}

std::uint64_t bitsOf(float a, float b) {
    std::uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return static_cast<std::uint64_t>(x) << 32 | y;
}

std::uint64_t packed(Color4B c) {
    return static_cast<std::uint64_t>(c.r) | static_cast<std::uint64_t>(c.g) << 8 |
           static_cast<std::uint64_t>(c.b) << 16 | static_cast<std::uint64_t>(c.a) << 24;
}

std::uint64_t packed(const SDL_Rect& r) {
    return mix(
        static_cast<std::uint32_t>(r.x) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.y)) << 32,
        static_cast<std::uint32_t>(r.w) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.h)) << 32);
}

bool intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    return SDL_IntersectRect(&a, &b, &out) == SDL_TRUE;
}
} // namespace

bool Renderer::initCommon() {
    if (SDL_GetRendererOutputSize(_renderer, &_frameW, &_frameH) != 0) {
        ELOG_ERROR("Renderer: cannot read the frame size: %s", SDL_GetError());
        return false;
    }
    // The cross-fade lays a premultiplied picture over the frame; renderers that cannot blend that way
    // (the software one) fall back to plain alpha blending, exact wherever the faded scene is opaque.
    _premultipliedOver = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
        SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    SDL_RendererInfo info;
    _software = SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    return true;
}

SDL_Texture* Renderer::pixelsOf(Texture& texture) {
    texture.setLastDrawn(_framesDrawn);
    if (_software && texture.getDensity() > 0) {
        // Kept at the frame's own scale, a texel a pixel (or larger, nearest, above its baked density).
        return texture.getSDLTexture(_renderer, _viewScale);
    }
    return _levels.get(_renderer, texture, texture.getSDLTexture(_renderer), _level);
}

Renderer::~Renderer() {
    _batches.clear();
    _levels.clear();
    if (_renderer) {
        Texture::releaseAllDeviceTextures(_renderer);
    }
    if (_fadeTarget) {
        SDL_DestroyTexture(_fadeTarget);
    }
    if (_renderer) {
        SDL_DestroyRenderer(_renderer);
    }
    if (_surface) {
        SDL_FreeSurface(_surface);
    }
}

void Renderer::setViewTransform(float scale, float offsetX, float offsetY) {
    _viewScale = scale > 0 ? scale : 1;
    _viewOffsetX = offsetX;
    _viewOffsetY = offsetY;
}

Vec2 Renderer::designToPixel(Vec2 p) const {
    return {_viewOffsetX + p.x * _viewScale, static_cast<float>(_frameH) - (_viewOffsetY + p.y * _viewScale)};
}

Vec2 Renderer::pixelToDesign(Vec2 px) const {
    return engine::pixelToDesign(px, static_cast<float>(_frameH), Vec2(_viewOffsetX, _viewOffsetY),
                                 _viewScale);
}

void Renderer::setLetterbox(const Rect& picture, Color4B frameColor) {
    _picture = picture;
    _frameColor = frameColor;
}

void Renderer::setDamageTracking(bool on) {
    _damageTracking = on;
    _quadVertices = on ? 12 : 6;
    _tiles.forget();
    _forceFull = true;
}

void Renderer::beginFrame(Color4B clear) {
    for (std::size_t i = 0; i < _batchCount; ++i) {
        _batches[i].texture.reset();
    }
    _batchCount = 0;
    _drawCalls = 0;
    _inFrame = true;
    _frameWhole = false;
    // The CPU samples texels nearest: a frame drawn smaller than the design samples a smaller copy of
    // each picture. A GPU filters linearly (each texture's scale mode).
    _level = _software ? TextureLevels::levelForScale(_viewScale) : 0;
    if (_window) {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(_renderer, &w, &h) == 0 && w > 0 && h > 0) {
            _frameW = w;
            _frameH = h;
        }
    }
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    const SDL_Rect pic{static_cast<int>(_picture.origin.x), static_cast<int>(_picture.origin.y),
                       static_cast<int>(_picture.size.width), static_cast<int>(_picture.size.height)};
    const bool boxed =
        pic.w > 0 && pic.h > 0 && (pic.x > 0 || pic.y > 0 || pic.w < _frameW || pic.h < _frameH);
    // The picture's own clear waits for the first flush: a frame that starts with an opaque picture over
    // all of it does not need one.
    _clearPending = true;
    _clearBoxed = boxed;
    _clearRect = boxed ? pic : SDL_Rect{0, 0, _frameW, _frameH};
    _clearColor = clear;
    if (boxed) {
        // Everything drawn stays inside the picture: art that reaches past the design's edges, a grid
        // sliding in from above, would otherwise show in the frame round it.
        SDL_RenderSetClipRect(_renderer, &pic);
    }
}

void Renderer::endFrame() {
    bool partial = false;
    if (_damageTracking && _inFrame && !_frameWhole) {
        hashTiles();
        partial = collectDamage();
    }
    _inFrame = false;
    if (partial) {
        drawDamage();
    } else {
        flush();
        _lastDrawnPixels = static_cast<long>(_frameW) * _frameH;
        _lastDamageRects = 1;
    }
    if (_damageTracking) {
        // The tiles now describe the frame on screen, unless part of it was drawn in a way they cannot
        // describe (then the next frame is drawn whole).
        if (_frameWhole) {
            _tiles.forget();
        } else {
            _tiles.show();
            _shownReuploads = Texture::getReuploadCount();
        }
    }
    _lastDrawCalls = _drawCalls;
    _levels.endFrame();
    // Summaries of pictures no frame has drawn for a while go (their pictures may be gone too).
    for (auto it = _opaque.begin(); it != _opaque.end();) {
        it = _opaqueFrame - it->second.lastUsed > kOpaqueKeptFrames ? _opaque.erase(it) : std::next(it);
    }
    // Memory a frame no longer needs: the cross-fade's frame-sized picture once the fade is over, and
    // now and then the pixels of pictures gone from the screen.
    if (_fadeTarget && !_fadedThisFrame) {
        SDL_DestroyTexture(_fadeTarget);
        _fadeTarget = nullptr;
    }
    _fadedThisFrame = false;
    if (++_framesDrawn % 60 == 0) {
        Texture::releaseIdle(_renderer, _framesDrawn - kIdleFrames);
    }
    if (!_shotPath.empty()) {
        std::string path = std::exchange(_shotPath, std::string());
        std::function<void(bool)> done = std::exchange(_shotDone, nullptr);
        bool ok = saveScreenshot(path);
        if (done) {
            done(ok);
        }
    }
    if (_window) {
        if (!partial || !presentDamage()) {
            SDL_RenderPresent(_renderer);
        }
        if (!_presentedOnce) {
            // Start-up is measured up to this line.
            _presentedOnce = true;
            ELOG("Renderer: first frame on screen");
        }
    } else {
        // Headless frames are never presented; run the queued commands so the surface holds the frame.
        SDL_RenderFlush(_renderer);
    }
}

void Renderer::drawQuad(Texture* texture, const Quad& quad) {
    if (texture) {
        drawQuad(texture, quad, texture->getBlendMode());
    }
}

void Renderer::drawQuad(Texture* texture, const Quad& quad, BlendMode blend) {
    if (!texture) {
        return;
    }
    if (_signing) {
        signQuad(texture, quad, blend);
        return;
    }
    queue(texture, blend, quad);
}

void Renderer::drawSolidQuad(const std::array<Vec2, 4>& corners, Color4B color) {
    Quad q;
    q.bl = corners[0];
    q.br = corners[1];
    q.tl = corners[2];
    q.tr = corners[3];
    q.color = color;
    const BlendMode blend = color.a == 255 ? BlendMode::Opaque : BlendMode::Alpha;
    if (_signing) {
        signQuad(nullptr, q, blend);
        return;
    }
    queue(nullptr, blend, q);
}

Renderer::Batch* Renderer::batchFor(Texture* texture, BlendMode blend, const Box& box) {
    std::size_t looked = 0;
    for (std::size_t i = _batchCount; i-- > 0 && looked < kBatchLookBack; ++looked) {
        Batch& b = _batches[i];
        if (b.texture.get() == texture && b.blend == blend) {
            return &b;
        }
        // Drawn after that batch and under this quad: the quad must come after it, in a batch of its own.
        if (b.bounds.intersects(box)) {
            for (const Box& other : b.boxes) {
                if (other.intersects(box)) {
                    return nullptr;
                }
            }
        }
    }
    return nullptr;
}

void Renderer::queue(Texture* texture, BlendMode blend, const Quad& q) {
    SDL_Color c = toSDL(q.color);
    const Vec2 px[4] = {designToPixel(q.bl), designToPixel(q.br), designToPixel(q.tl), designToPixel(q.tr)};
    // A pixel of margin: a filtered edge may touch the pixel next to its corner.
    Box box{px[0].x, px[0].y, px[0].x, px[0].y};
    for (const Vec2& p : px) {
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    }
    box = Box{box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};

    Batch* batch = batchFor(texture, blend, box);
    if (!batch) {
        if (_batchCount == _batches.size()) {
            _batches.emplace_back();
        }
        batch = &_batches[_batchCount++];
        batch->texture = texture;
        batch->blend = blend;
        batch->vertices.clear();
        batch->boxes.clear();
        batch->hashes.clear();
        batch->bounds = box;
        batch->coversFrame = false;
    }
    batch->bounds = Box{std::min(batch->bounds.x0, box.x0), std::min(batch->bounds.y0, box.y0),
                        std::max(batch->bounds.x1, box.x1), std::max(batch->bounds.y1, box.y1)};
    batch->boxes.push_back(box);
    if (_damageTracking) {
        std::uint64_t h = mix(bitsOf(px[0].x, px[0].y), bitsOf(px[1].x, px[1].y));
        h = mix(mix(h, bitsOf(px[2].x, px[2].y)), bitsOf(px[3].x, px[3].y));
        h = mix(mix(h, bitsOf(q.uvBl.x, q.uvBl.y)), bitsOf(q.uvBr.x, q.uvBr.y));
        h = mix(mix(h, bitsOf(q.uvTl.x, q.uvTl.y)), bitsOf(q.uvTr.x, q.uvTr.y));
        batch->hashes.push_back(mix(h, packed(q.color)));
    }
    if (blend == BlendMode::Opaque && !batch->coversFrame) {
        // Upright, and over every pixel of the picture: nothing under it can show.
        const float eps = 0.01f;
        bool upright = std::fabs(px[0].y - px[1].y) < eps && std::fabs(px[2].y - px[3].y) < eps &&
                       std::fabs(px[0].x - px[2].x) < eps && std::fabs(px[1].x - px[3].x) < eps;
        float x0 = std::min(px[0].x, px[1].x), x1 = std::max(px[0].x, px[1].x);
        float y0 = std::min(px[0].y, px[2].y), y1 = std::max(px[0].y, px[2].y);
        batch->coversFrame = upright && x0 <= static_cast<float>(_clearRect.x) &&
                             y0 <= static_cast<float>(_clearRect.y) &&
                             x1 >= static_cast<float>(_clearRect.x + _clearRect.w) &&
                             y1 >= static_cast<float>(_clearRect.y + _clearRect.h);
    }
    auto vertex = [&](Vec2 p, Vec2 uv) {
        batch->vertices.push_back(SDL_Vertex{{p.x, p.y}, c, {clamp01(uv.x), clamp01(uv.y)}});
    };
    // Two triangles with no shared indices: the software renderer's rectangle shortcut (which drops UVs
    // and leaves seams) only triggers on indexed pairs.
    vertex(px[0], q.uvBl);
    vertex(px[1], q.uvBr);
    vertex(px[2], q.uvTl);
    if (_quadVertices == 12) {
        // A flat triangle between the two halves and after them: the software renderer then sees no
        // pair of triangles sharing two corners, so it never turns an upright quad into a scaled copy,
        // whose sampling shifts when a clip rectangle cuts it (a redrawn tile would not match the frame
        // drawn whole). Flat triangles are dropped at no cost.
        vertex(px[0], q.uvBl);
        vertex(px[0], q.uvBl);
        vertex(px[0], q.uvBl);
    }
    vertex(px[1], q.uvBr);
    vertex(px[3], q.uvTr);
    vertex(px[2], q.uvTl);
    if (_quadVertices == 12) {
        vertex(px[3], q.uvTr);
        vertex(px[3], q.uvTr);
        vertex(px[3], q.uvTr);
    }
}

void Renderer::clearIfNeeded(SDL_Texture* firstTexture) {
    if (!_clearPending) {
        return;
    }
    _clearPending = false;
    if (_clearBoxed) {
        // A clear ignores the clip rectangle: the whole frame takes the letterbox colour, the picture
        // its own below.
        SDL_SetRenderDrawColor(_renderer, _frameColor.r, _frameColor.g, _frameColor.b, 255);
        SDL_RenderClear(_renderer);
    }
    const Batch* first = _batchCount > 0 ? &_batches[0] : nullptr;
    if (first && first->coversFrame && (firstTexture || !first->texture)) {
        return;
    }
    SDL_SetRenderDrawColor(_renderer, _clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    if (_clearBoxed) {
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(_renderer, &_clearRect);
    } else {
        SDL_RenderClear(_renderer);
    }
}

void Renderer::flush() {
    if (_inFrame && (_batchCount > 0 || _clearPending)) {
        // Pixels read or a target changed in the middle of a frame: it is drawn whole.
        _frameWhole = true;
    }
    for (std::size_t i = 0; i < _batchCount; ++i) {
        Batch& b = _batches[i];
        SDL_Texture* tex = nullptr;
        if (b.texture) {
            tex = pixelsOf(*b.texture);
            if (tex) {
                SDL_SetTextureBlendMode(tex, toSDL(b.blend));
            }
        } else {
            SDL_SetRenderDrawBlendMode(_renderer, toSDL(b.blend));
        }
        if (i == 0) {
            clearIfNeeded(tex);
        }
        if (b.texture && !tex) {
            b.texture.reset();
            continue;
        }
        drawBatch(b, tex, nullptr, nullptr);
        b.texture.reset();
    }
    _batchCount = 0;
    clearIfNeeded(nullptr);
}

bool Renderer::fillTarget(softfill::Pixels& out) {
    if (!_damageTracking || _fadeNested || SDL_GetRenderTarget(_renderer) != nullptr) {
        return false;
    }
    SDL_Surface* s = _window ? SDL_GetWindowSurface(_window) : _surface;
    if (!s || !s->pixels || s->format->BytesPerPixel != 4 || s->format->Rmask != 0x00FF0000u ||
        s->format->Gmask != 0x0000FF00u || s->format->Bmask != 0x000000FFu || s->w != _frameW ||
        s->h != _frameH) {
        return false;
    }
    out = softfill::Pixels{static_cast<std::uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h};
    return true;
}

void Renderer::drawBatch(Batch& b, SDL_Texture* tex, const std::vector<SDL_Rect>* areas,
                         const std::vector<std::uint32_t>* from) {
    const std::size_t quads = b.boxes.size();
    softfill::Pixels target, source;
    void* texels = nullptr;
    int pitch = 0;
    Uint32 format = 0;
    const bool own =
        fillTarget(target) &&
        (!tex || (SDL_QueryTexture(tex, &format, nullptr, &source.width, &source.height) == 0 &&
                  format == SDL_PIXELFORMAT_ARGB8888 && SDL_LockTexture(tex, nullptr, &texels, &pitch) == 0));
    if (own) {
        // What SDL still holds (the clear) lands first; the quads then go straight into the pixels.
        SDL_RenderFlush(_renderer);
        source.data = static_cast<std::uint32_t*>(texels);
        source.pitch = pitch / 4;
        auto clipOf = [](const SDL_Rect& r) { return softfill::Clip{r.x, r.y, r.x + r.w, r.y + r.h}; };
        auto boxOf = [](const SDL_Rect& r) {
            return Box{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.w),
                       static_cast<float>(r.y + r.h)};
        };
        const std::size_t trAt = _quadVertices == 12 ? 7 : 4;
        // Smaller copies of the picture, by level, made and locked when a quad first needs one.
        std::array<SDL_Texture*, TextureLevels::kLevels> smallerTex{};
        std::array<softfill::Pixels, TextureLevels::kLevels> smaller{};
        auto lockCopy = [](SDL_Texture* t, softfill::Pixels& out) {
            void* p = nullptr;
            int bytes = 0;
            if (t && SDL_QueryTexture(t, nullptr, nullptr, &out.width, &out.height) == 0 &&
                SDL_LockTexture(t, nullptr, &p, &bytes) == 0) {
                out.data = static_cast<std::uint32_t*>(p);
                out.pitch = bytes / 4;
            }
        };
        for (std::size_t j = 0; j < quads; ++j) {
            // The rectangles this quad reaches (the areas are apart, so their order does not matter).
            _reached.clear();
            if (!areas) {
                _reached.push_back(_clearRect);
            } else {
                const std::uint32_t order = b.firstOrder + static_cast<std::uint32_t>(j);
                for (std::size_t k = 0; k < areas->size(); ++k) {
                    // Hidden in that rectangle by a quad drawn later: not drawn there.
                    const SDL_Rect& r = (*areas)[k];
                    if (order >= (*from)[k] && b.boxes[j].intersects(boxOf(r))) {
                        _reached.push_back(r);
                    }
                }
            }
            if (_reached.empty()) {
                continue;
            }
            const SDL_Vertex* v = &b.vertices[j * _quadVertices];
            auto at = [](const SDL_Vertex& x) { return Vec2(x.position.x, x.position.y); };
            auto uv = [](const SDL_Vertex& x) { return Vec2(x.tex_coord.x, x.tex_coord.y); };
            const softfill::Corners q{at(v[0]), at(v[1]), at(v[2]), at(v[trAt]),
                                      uv(v[0]), uv(v[1]), uv(v[2]), uv(v[trAt])};
            const softfill::Pixels* from = tex ? &source : nullptr;
            if (tex) {
                // A picture drawn smaller than its texels (a label shrunk, a sprite scaled down) samples a
                // smaller copy, chosen by the quad's own shape so a cut quad chooses as its whole does.
                const int level = TextureLevels::levelForTexelsPerPixel(texelsPerPixel(q, source));
                if (level > 0) {
                    if (!smaller[level].data) {
                        SDL_UnlockTexture(tex); // the copy is made from the picture's own memory
                        smallerTex[level] = _levels.get(_renderer, *b.texture, tex, level);
                        SDL_LockTexture(tex, nullptr, &texels, &pitch);
                        lockCopy(smallerTex[level] == tex ? nullptr : smallerTex[level], smaller[level]);
                    }
                    if (smaller[level].data) {
                        from = &smaller[level];
                    }
                }
            }
            for (const SDL_Rect& r : _reached) {
                softfill::drawQuad(target, clipOf(r), from, q,
                                   Color4B{v[0].color.r, v[0].color.g, v[0].color.b, v[0].color.a}, b.blend);
            }
        }
        for (std::size_t l = 1; l < smallerTex.size(); ++l) {
            if (smaller[l].data) {
                SDL_UnlockTexture(smallerTex[l]);
            }
        }
        if (tex) {
            SDL_UnlockTexture(tex);
        }
        ++_drawCalls;
        return;
    }
    if (tex) {
        SDL_SetTextureBlendMode(tex, toSDL(b.blend));
    } else {
        SDL_SetRenderDrawBlendMode(_renderer, toSDL(b.blend));
    }
    const std::size_t rects = areas ? areas->size() : 1;
    for (std::size_t k = 0; k < rects; ++k) {
        const SDL_Vertex* vertices = b.vertices.data();
        std::size_t count = b.vertices.size();
        if (areas) {
            // Only the quads over this rectangle, drawn inside it: the rest would cost their setup for no
            // pixel.
            const SDL_Rect& r = (*areas)[k];
            const Box area{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.w),
                           static_cast<float>(r.y + r.h)};
            _clipped.clear();
            for (std::size_t j = 0; j < quads; ++j) {
                if (b.firstOrder + j >= (*from)[k] && b.boxes[j].intersects(area)) {
                    const auto from = b.vertices.begin() + static_cast<std::ptrdiff_t>(j * _quadVertices);
                    _clipped.insert(_clipped.end(), from, from + static_cast<std::ptrdiff_t>(_quadVertices));
                }
            }
            vertices = _clipped.data();
            count = _clipped.size();
            if (count == 0) {
                continue;
            }
            SDL_RenderSetClipRect(_renderer, &r);
        }
        if (SDL_RenderGeometry(_renderer, tex, vertices, static_cast<int>(count), nullptr, 0) != 0) {
            ELOG_ERROR("Renderer: drawing failed: %s", SDL_GetError());
        }
        if (_damageTracking) {
            SDL_RenderFlush(_renderer); // before any quad drawn straight into the pixels
        }
    }
    ++_drawCalls;
}

void Renderer::hashTiles() {
    // Under every tile: the clear, the letterbox and the frame it lies in.
    std::uint64_t seed = mix(mix(packed(_clearColor), packed(_frameColor)), packed(_clearRect));
    seed = mix(seed, static_cast<std::uint64_t>(_clearBoxed) << 63 |
                         static_cast<std::uint64_t>(_frameW) << 32 | static_cast<std::uint32_t>(_frameH));
    _tiles.begin(_frameW, _frameH, seed, _clearRect);
    ++_opaqueFrame;
    const std::size_t trAt = _quadVertices == 12 ? 7 : 4;
    softfill::Pixels target;
    const bool ownFill = fillTarget(target);
    std::uint32_t order = 1;
    for (std::size_t i = 0; i < _batchCount; ++i) {
        Batch& b = _batches[i];
        b.firstOrder = order;
        order += static_cast<std::uint32_t>(b.boxes.size());
        // Decoding happens here rather than at the draw: the hash must see the pixels that will be drawn.
        SDL_Texture* tex = b.texture ? pixelsOf(*b.texture) : nullptr;
        const bool drawable = !b.texture || tex != nullptr;
        const std::uint64_t key =
            mix(mix(mix(b.texture ? b.texture->getContentKey() : 0, static_cast<std::uint64_t>(b.blend)),
                    drawable),
                static_cast<std::uint64_t>(_level));
        // Where the engine fills the quads itself, an upright one is hashed by what its pixels read.
        softfill::Pixels size;
        Uint32 format = 0;
        const bool sampled =
            ownFill && drawable &&
            (!tex || (SDL_QueryTexture(tex, &format, nullptr, &size.width, &size.height) == 0 &&
                      format == SDL_PIXELFORMAT_ARGB8888));
        const OpaqueTexels* opaque = nullptr;
        bool opaqueAsked = false;
        // The picture's texels, locked when a quad first needs them.
        softfill::Pixels texels;
        auto lockTexels = [&]() -> const softfill::Pixels* {
            void* data = nullptr;
            int pitch = 0;
            if (!texels.data && SDL_LockTexture(tex, nullptr, &data, &pitch) == 0) {
                texels =
                    softfill::Pixels{static_cast<std::uint32_t*>(data), pitch / 4, size.width, size.height};
            }
            return texels.data ? &texels : nullptr;
        };
        for (std::size_t j = 0; j < b.boxes.size(); ++j) {
            const SDL_Vertex* v = &b.vertices[j * _quadVertices];
            auto at = [](const SDL_Vertex& x) { return Vec2(x.position.x, x.position.y); };
            auto uv = [](const SDL_Vertex& x) { return Vec2(x.tex_coord.x, x.tex_coord.y); };
            const softfill::Corners q{at(v[0]), at(v[1]), at(v[2]), at(v[trAt]),
                                      uv(v[0]), uv(v[1]), uv(v[2]), uv(v[trAt])};
            const Color4B c{v[0].color.r, v[0].color.g, v[0].color.b, v[0].color.a};
            const std::uint64_t h = mix(mix(key, packed(c)), static_cast<std::uint64_t>(size.width) << 32 |
                                                                 static_cast<std::uint32_t>(size.height));
            // Small pictures are hashed by their corners: what they draw changes with any move anyway, and
            // their few tiles are cheap to redraw. A quad drawn smaller than its texels samples a smaller
            // copy (see drawBatch): hashed by its corners too.
            const Box& box = b.boxes[j];
            const bool large = (box.x1 - box.x0) * (box.y1 - box.y0) >= kSampledArea;
            const std::uint64_t corners = mix(key, b.hashes[j]);
            const std::uint32_t place = b.firstOrder + static_cast<std::uint32_t>(j);
            softfill::UprightSampling s;
            if (large && sampled && _tiles.replay(mix(corners, seed), place)) {
                continue; // as it was last frame, to the bit
            }
            if (large && sampled &&
                (!tex || TextureLevels::levelForTexelsPerPixel(texelsPerPixel(q, size)) == 0) &&
                softfill::sampleUpright(q, size.width, size.height, s)) {
                // What the quad hides: all of its tiles when it is drawn without blending, those over its
                // opaque texels when blended at full strength.
                const bool hidesAll = b.blend == BlendMode::Opaque;
                const bool mayHide = hidesAll || (b.blend == BlendMode::Alpha && c.a == 255);
                if (mayHide && !hidesAll && tex && !opaqueAsked) {
                    opaqueAsked = true;
                    if (const softfill::Pixels* p = lockTexels()) {
                        opaque = opaqueTexelsOf(
                            tex, mix(b.texture->getContentKey(), static_cast<std::uint64_t>(_level)), *p);
                    }
                }
                TileDamage::OpaqueTest test = nullptr;
                const void* context = nullptr;
                if (hidesAll || (mayHide && !tex)) {
                    test = [](const void*, int, int, int, int) { return true; };
                } else if (mayHide && opaque) {
                    test = [](const void* o, int u0, int u1, int v0, int v1) {
                        return static_cast<const OpaqueTexels*>(o)->allOpaque(u0, u1, v0, v1);
                    };
                    context = opaque;
                }
                _tiles.markSampled(s, tex != nullptr, h, test, context, place, mix(corners, seed));
                continue;
            }
            _tiles.mark(q.bl, q.br, q.tl, q.tr, corners);
        }
        if (texels.data) {
            SDL_UnlockTexture(tex);
        }
    }
}

const OpaqueTexels* Renderer::opaqueTexelsOf(SDL_Texture* tex, std::uint64_t key,
                                             const softfill::Pixels& texels) {
    auto found = _opaque.find(tex);
    if (found == _opaque.end() || found->second.key != key) {
        OpaqueEntry& entry = _opaque[tex];
        entry.key = key;
        entry.texels.build(texels);
        found = _opaque.find(tex);
    }
    found->second.lastUsed = _opaqueFrame;
    return &found->second.texels;
}

bool Renderer::collectDamage() {
    const bool comparable = !_forceFull && _shownReuploads == Texture::getReuploadCount();
    _forceFull = false;
    return comparable && _tiles.collect(_damage, _damageFrom);
}

void Renderer::drawDamage() {
    const Batch* first = _batchCount > 0 ? &_batches[0] : nullptr;
    const bool covered =
        first && first->coversFrame && (!first->texture || pixelsOf(*first->texture) != nullptr);
    long pixels = 0;
    // Each changed rectangle is cleared, then every batch is drawn over all of them at once: they do not
    // overlap, so each pixel still sees the batches in their order.
    _areas.clear();
    _areasFrom.clear();
    for (std::size_t k = 0; k < _damage.size(); ++k) {
        const SDL_Rect& r = _damage[k];
        pixels += static_cast<long>(r.w) * r.h;
        SDL_Rect pic;
        if (_clearBoxed) {
            SDL_RenderSetClipRect(_renderer, nullptr);
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(_renderer, _frameColor.r, _frameColor.g, _frameColor.b, 255);
            SDL_RenderFillRect(_renderer, &r);
            if (!intersect(r, _clearRect, pic)) {
                continue;
            }
        } else {
            pic = r;
        }
        _areas.push_back(pic);
        _areasFrom.push_back(_damageFrom[k]);
    }
    if (!covered && !_areas.empty()) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, _clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
        SDL_RenderFillRects(_renderer, _areas.data(), static_cast<int>(_areas.size()));
    }
    Box bounds;
    for (std::size_t k = 0; k < _areas.size(); ++k) {
        const SDL_Rect& a = _areas[k];
        const Box box{static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.x + a.w),
                      static_cast<float>(a.y + a.h)};
        bounds = k == 0 ? box
                        : Box{std::min(bounds.x0, box.x0), std::min(bounds.y0, box.y0),
                              std::max(bounds.x1, box.x1), std::max(bounds.y1, box.y1)};
    }
    for (std::size_t i = 0; i < _batchCount && !_areas.empty(); ++i) {
        Batch& b = _batches[i];
        if (!b.bounds.intersects(bounds)) {
            continue;
        }
        SDL_Texture* tex = b.texture ? pixelsOf(*b.texture) : nullptr;
        if (b.texture && !tex) {
            continue;
        }
        drawBatch(b, tex, &_areas, &_areasFrom);
    }
    SDL_RenderSetClipRect(_renderer, _clearBoxed ? &_clearRect : nullptr);
    for (std::size_t i = 0; i < _batchCount; ++i) {
        _batches[i].texture.reset();
    }
    _batchCount = 0;
    _clearPending = false;
    _lastDrawnPixels = pixels;
    _lastDamageRects = static_cast<int>(_damage.size());
}

bool Renderer::presentDamage() {
    if (_damage.empty()) {
        return true; // nothing changed: the window keeps what it shows
    }
    // Only the changed rectangles go to the window (the rest of its surface already holds this frame);
    // many small ones go as the one rectangle round them, which costs the window a copy, not a request
    // each.
    SDL_RenderFlush(_renderer);
    const SDL_Rect* rects = _damage.data();
    int count = static_cast<int>(_damage.size());
    SDL_Rect round = _damage.front();
    if (_damage.size() > kMaxPresentRects) {
        for (const SDL_Rect& r : _damage) {
            SDL_UnionRect(&round, &r, &round);
        }
        rects = &round;
        count = 1;
    }
    if (SDL_UpdateWindowSurfaceRects(_window, rects, count) != 0) {
        ELOG_WARN("Renderer: cannot update parts of the window (%s): presenting it whole", SDL_GetError());
        _forceFull = true;
        return false;
    }
    return true;
}

} // namespace engine
