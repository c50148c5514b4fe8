// Renderer — draws the scene's quads through SDL_Renderer, batching runs of one texture into one call.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Quad.h"
#include "engine/render/Texture.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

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
    // resets the draw-call count.
    void beginFrame(Color4B clear);
    // Ends a frame: flushes and, for a window, presents. Read pixels of a window before this.
    void endFrame();

    // Queues a quad of a texture (its own blend mode); consecutive quads of one texture and blend mode go
    // out as one SDL_RenderGeometry call. A null texture draws nothing.
    void drawQuad(Texture* texture, const Quad& quad);
    void drawQuad(Texture* texture, const Quad& quad, BlendMode blend);
    // A plain colour quad; corners bl, br, tl, tr in world design units.
    void drawSolidQuad(const std::array<Vec2, 4>& corners, Color4B color);
    // Sends the queued quads now.
    void flush();
    // SDL_RenderGeometry calls of the last finished frame.
    int getDrawCallCount() const { return _lastDrawCalls; }
    // Calls made so far in the frame being drawn.
    int getPendingDrawCallCount() const { return _drawCalls; }

    // A walk of the scene that only looks: between these two calls quads are not drawn but feed a hash of
    // everything the frame would show (textures, corners, texture coordinates, colours, blend modes, fades,
    // the view and its frame). Equal hashes are the same picture, so a host can leave the last one on
    // screen instead of drawing it again.
    void beginSignature();
    std::uint64_t endSignature();

    // Draws a subtree into an offscreen picture the size of the frame, then lays that over the current
    // target with the given opacity: the incoming scene of a cross-fade.
    void drawNodeFaded(Node* root, const AffineTransform& parentToWorld, std::uint8_t alpha);

    // The pixels drawn so far, packed 0xRRGGBBAA, rows top to bottom; empty (w = h = 0) on failure.
    std::vector<std::uint32_t> readPixels(int& width, int& height);
    // Writes the pixels drawn so far as a PNG; logs and returns false when that fails. A window's pixels
    // are gone once presented: for a window use requestScreenshot.
    bool saveScreenshot(const std::string& pngPath);
    // Saves the next finished frame just before it is presented; `done` hears whether that worked.
    void requestScreenshot(const std::string& pngPath, std::function<void(bool)> done = {});

private:
    Renderer() = default;
    bool initCommon();
    void pushVertices(const Quad& q);
    void sign(const void* data, std::size_t bytes);
    void signQuad(const void* texture, const Quad& q, BlendMode blend);
    SDL_Texture* fadeTarget();

    SDL_Window* _window = nullptr;
    SDL_Surface* _surface = nullptr; // headless only
    SDL_Renderer* _renderer = nullptr;
    int _frameW = 0, _frameH = 0;
    float _viewScale = 1, _viewOffsetX = 0, _viewOffsetY = 0;
    Rect _picture;
    Color4B _frameColor{0, 0, 0, 255};

    // The batch being gathered: its texture (held so it cannot go away before the flush) and blend mode.
    RefPtr<Texture> _batchTexture;
    bool _batchSolid = false;
    BlendMode _batchBlend = BlendMode::Alpha;
    std::vector<SDL_Vertex> _vertices;
    int _drawCalls = 0, _lastDrawCalls = 0;

    SDL_Texture* _fadeTarget = nullptr;
    int _fadeW = 0, _fadeH = 0;
    bool _fadeNested = false;
    SDL_BlendMode _premultipliedOver = SDL_BLENDMODE_INVALID;

    bool _signing = false;
    std::uint64_t _signature = 0;

    std::string _shotPath;
    std::function<void(bool)> _shotDone;
};

} // namespace engine
