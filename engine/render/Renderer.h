// Renderer — draws the scene's quads through SDL_Renderer, batching quads of one texture into one call.
//
// Quads are gathered for the whole frame and sent at its end (or before a change of target or a read of
// the pixels). A quad joins the latest batch of its texture and blend mode when nothing drawn since that
// batch overlaps it, so pictures of two atlases that interleave in the scene but do not touch on screen
// still cost one call per atlas; where they overlap, the scene's order is kept.
//
// Where the CPU fills the frame (a window without a graphics device), filling pixels is what a frame
// costs, so the renderer redraws only what changed: the frame is cut into tiles, each tile keeps a hash of
// the quads that touch it (their textures' contents, corners, texture coordinates, colours and blend
// modes, in drawing order) and of the clear under them, and only the tiles whose hash differs from the
// frame on screen are cleared, drawn again (clipped, with only the quads that touch them) and handed to
// the window. Whatever the hashes cannot see (a new frame size or surface, a cross-fade's offscreen
// picture, a texture uploaded again, an uncovered window, a screenshot) draws the whole frame.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/OpaqueTexels.h"
#include "engine/render/Quad.h"
#include "engine/render/SoftwareFill.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureLevels.h"
#include "engine/render/TileDamage.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Renderer {
public:
    // A renderer for a window: OpenGL where available, any accelerated one next, software last.
    static std::unique_ptr<Renderer> createForWindow(SDL_Window* window);
    // A software renderer drawing into a w x h surface in memory; needs no display (SDL_VIDEODRIVER=dummy).
    static std::unique_ptr<Renderer> createHeadless(int width, int height);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* getSDLRenderer() const { return _renderer; }
    bool isHeadless() const { return _window == nullptr; }
    // Frame size in pixels (a window's drawable size is re-read at every beginFrame).
    int getFrameWidth() const { return _frameW; }
    int getFrameHeight() const { return _frameH; }

    // Design units to pixels: px = offsetX + x * scale, py = frameHeight - (offsetY + y * scale); the
    // offsets are in pixels from the frame's bottom-left corner (negative when the design is cropped).
    void setViewTransform(float scale, float offsetX, float offsetY);
    float getViewScale() const { return _viewScale; }
    // Where a design point lands in the frame, in pixels with the origin at the top left.
    Vec2 designToPixel(Vec2 p) const;
    // The design point under a pixel (top-left origin): touches come in through this.
    Vec2 pixelToDesign(Vec2 px) const;

    // Where the design's picture lies in the frame (whole pixels, top-left origin) and the colour round
    // it; drawing is clipped to the picture. An empty rectangle, or one covering the frame, is the whole
    // frame.
    void setLetterbox(const Rect& picture, Color4B frameColor);

    // Starts a frame: clears to the colour (the picture; the frame round it to the letterbox colour) and
    // resets the draw-call count. The picture's clear is skipped when the frame's first picture is opaque
    // and covers all of it.
    void beginFrame(Color4B clear);
    // Ends a frame: flushes and, for a window, presents. Read pixels of a window before this.
    void endFrame();

    // Queues a quad of a texture (its own blend mode) into a batch, as the header says. A null texture
    // draws nothing.
    void drawQuad(Texture* texture, const Quad& quad);
    void drawQuad(Texture* texture, const Quad& quad, BlendMode blend);
    // A plain colour quad; corners bl, br, tl, tr in world design units. An opaque colour needs no blending.
    void drawSolidQuad(const std::array<Vec2, 4>& corners, Color4B color);
    // Sends the queued batches now, in order.
    void flush();
    // SDL_RenderGeometry calls of the last finished frame.
    int getDrawCallCount() const { return _lastDrawCalls; }

    // Redrawing only the tiles that changed, as the header says. On by default for a window the CPU
    // draws; off for the GPU (a full frame costs it little) and for the headless target unless asked.
    void setDamageTracking(bool on);
    bool isDamageTracking() const { return _damageTracking; }
    // The next frame is drawn and presented whole: the window was uncovered, resized or lost its pixels.
    void invalidate() { _forceFull = true; }
    // Pixels the last finished frame drew again (the whole frame when it was drawn whole, 0 when nothing
    // in it changed), and the rectangles it handed to the window.
    long getLastDrawnPixels() const { return _lastDrawnPixels; }
    int getLastDamageRectCount() const { return _lastDamageRects; }

    // A walk of the scene that only looks: between these two calls quads are not drawn but feed a hash of
    // everything the frame would show (textures, corners, texture coordinates, colours, blend modes, fades,
    // the view and its frame). Equal hashes are the same picture, so a host can leave the last one on
    // screen instead of drawing it again.
    void beginSignature();
    std::uint64_t endSignature();

    // Draws what `draw` draws (a subtree's visit) into an offscreen picture the size of the frame, then lays
    // that over the current target with the given opacity: the incoming scene of a cross-fade.
    void drawFaded(std::uint8_t alpha, const std::function<void()>& draw);

    // The pixels drawn so far, packed 0xRRGGBBAA, rows top to bottom; empty (w = h = 0) on failure.
    std::vector<std::uint32_t> readPixels(int& width, int& height);
    // Writes the pixels drawn so far as a PNG; logs and returns false when that fails. A window's pixels
    // are gone once presented: for a window use requestScreenshot.
    bool saveScreenshot(const std::string& pngPath);
    // Saves the next finished frame just before it is presented; `done` hears whether that worked.
    void requestScreenshot(const std::string& pngPath, std::function<void(bool)> done = {});

    // Drawn frames after which a picture no frame has drawn gives back its pixels (about ten seconds of
    // a moving screen): what a screen shows stays, what it showed once (a level's notice, a closed
    // popup) goes.
    static constexpr long kIdleFrames = 600;
    // Whether the cross-fade's offscreen picture is held (only while a fade is being drawn).
    bool holdsFadeTarget() const { return _fadeTarget != nullptr; }

private:
    // An axis-aligned box in pixels, for the overlap test of the batcher.
    struct Box {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool intersects(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };
    // Quads of one texture (none for plain colour) and blend mode, sent as one call.
    struct Batch {
        RefPtr<Texture> texture; // held so it cannot go away before the flush
        BlendMode blend = BlendMode::Alpha;
        std::vector<SDL_Vertex> vertices;
        std::vector<Box> boxes;            // one per quad
        std::vector<std::uint64_t> hashes; // one per quad, of its vertices (damage tracking only)
        Box bounds;
        bool coversFrame = false;     // it holds an upright opaque quad over the whole picture
        std::uint32_t firstOrder = 0; // the place of its first quad in the frame (from 1), set by hashTiles
    };

    Renderer() = default;
    bool initCommon();
    void queue(Texture* texture, BlendMode blend, const Quad& q);
    Batch* batchFor(Texture* texture, BlendMode blend, const Box& box);
    void clearIfNeeded(SDL_Texture* firstTexture);
    // The SDL picture a texture is drawn from this frame: its own, or its smaller copy in a small frame.
    SDL_Texture* pixelsOf(Texture& texture);
    void sign(const void* data, std::size_t bytes);
    void signQuad(const void* texture, const Quad& q, BlendMode blend);
    SDL_Texture* fadeTarget();
    // Damage tracking: the end of a frame that may redraw only its changed tiles.
    // Draws a batch's quads inside the picture, or only inside `areas` (rectangles apart from each other)
    // when given, each from the quad `from` names on: straight into the frame's pixels where the CPU fills
    // it, else through SDL.
    void drawBatch(Batch& b, SDL_Texture* tex, const std::vector<SDL_Rect>* areas,
                   const std::vector<std::uint32_t>* from);
    bool fillTarget(softfill::Pixels& out);
    void hashTiles();
    // Which blocks of a picture's texels are opaque (made when first asked, kept while it is drawn).
    const OpaqueTexels* opaqueTexelsOf(SDL_Texture* tex, std::uint64_t key, const softfill::Pixels& texels);
    bool collectDamage();
    void drawDamage();
    bool presentDamage();

    SDL_Window* _window = nullptr;
    SDL_Surface* _surface = nullptr; // headless only
    SDL_Renderer* _renderer = nullptr;
    int _frameW = 0, _frameH = 0;
    float _viewScale = 1, _viewOffsetX = 0, _viewOffsetY = 0;
    Rect _picture;
    Color4B _frameColor{0, 0, 0, 255};

    // The batches of the frame being gathered; the first _batchCount are in use, the rest keep their
    // memory for the next frames.
    std::vector<Batch> _batches;
    std::size_t _batchCount = 0;
    // The clear of the picture waits for the first batch, which may cover it: where it lies, in what colour.
    bool _clearPending = false;
    bool _clearBoxed = false;
    SDL_Rect _clearRect{0, 0, 0, 0};
    Color4B _clearColor;
    int _drawCalls = 0, _lastDrawCalls = 0;

    SDL_Texture* _fadeTarget = nullptr;
    int _fadeW = 0, _fadeH = 0;
    bool _fadeNested = false;
    bool _fadedThisFrame = false;
    SDL_BlendMode _premultipliedOver = SDL_BLENDMODE_INVALID;

    bool _signing = false;
    std::uint64_t _signature = 0;

    // Damage tracking: this frame's tiles against those on screen.
    bool _damageTracking = false;
    std::size_t _quadVertices = 6; // 12 with the flat triangles that keep quads on the triangle path
    bool _inFrame = false;
    bool _forceFull = true;
    bool _frameWhole = false; // something this frame drew cannot be redrawn in parts
    TileDamage _tiles;
    struct OpaqueEntry {
        std::uint64_t key = 0; // the picture's contents it was made from
        OpaqueTexels texels;
        long lastUsed = 0;
    };
    std::unordered_map<SDL_Texture*, OpaqueEntry> _opaque;
    long _opaqueFrame = 0;

    bool _software = false; // the CPU fills this renderer's frames
    int _level = 0;         // the level of the pictures this frame samples (TextureLevels)
    TextureLevels _levels;
    std::vector<SDL_Rect> _damage;
    std::vector<SDL_Vertex> _clipped;
    std::vector<SDL_Rect> _areas, _reached; // drawDamage's rectangles inside the picture; a quad's share
    std::vector<std::uint32_t> _damageFrom, _areasFrom; // the first quad each of those rectangles draws
    long _shownReuploads = 0;
    long _framesDrawn = 0; // frames ended, the clock of idle pictures
    long _lastDrawnPixels = 0;
    int _lastDamageRects = 0;

    std::string _shotPath;
    std::function<void(bool)> _shotDone;
    bool _presentedOnce = false;
};

} // namespace engine
