// HostSurface — the drawing surface an embedding host (the Android app, the JVM test host) gives the game:
// frames at the display rate, touches in surface pixels, background and foreground, the back key, and the
// last frame's pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Renderer;
}

// Every call comes from the host's one render thread; nothing here is locked.
class HostSurface {
public:
    // The surface, created on first use.
    static HostSurface* instance();
    // Drops the surface and its render target (tests; the game itself keeps running without one).
    static void resetForTesting();

    // The surface was created or changed size (pixels). The first call starts the game at that size;
    // every later one is the renderer init with an existing view: the textures are rebuilt and the design
    // the game chose at start is shown whole, scaled to fit and letterboxed. False (logged) for a size no
    // render target can have; the previous surface is then kept.
    bool surfaceChanged(int width, int height);
    bool hasSurface() const { return _renderer != nullptr; }

    // One display frame at `nowSeconds` of the host's steady clock: the game advances by the time since
    // the previous frame at its fixed step, and the frame is drawn when a step ran. The first frame after
    // start or foreground counts as one step, so time spent away is never caught up. False once the game
    // has ended: the host then finishes.
    bool frame(double nowSeconds);
    // Fixed steps with no drawing, as many as asked while the game runs in the foreground; tests drive
    // minutes of play this way. Returns the steps run.
    int advance(int steps);
    // Draws the running scene now.
    void draw();
    // Runs after every step that advance() takes (the test bot plays through it).
    void setAfterStep(std::function<void()> hook) { _afterStep = std::move(hook); }

    // Touches: pointer ids as the host numbers them, positions in surface pixels from the top left.
    // Positions that are not finite numbers are ignored.
    void touchBegan(int id, float x, float y);
    void touchMoved(int id, float x, float y);
    void touchEnded(int id, float x, float y);
    void touchCancelled(int id, float x, float y);

    // The app went behind another one, or came back; a repeated call is ignored.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return _background; }
    // The hardware back key.
    void backKey();

    // The last drawn frame, 0xRRGGBBAA, rows top to bottom; empty (w = h = 0) before the first frame.
    std::vector<std::uint32_t> readPixels(int& width, int& height);

    ~HostSurface();

private:
    HostSurface();
    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    void touch(TouchPhase phase, int id, float x, float y);

    std::unique_ptr<engine::Renderer> _renderer;
    std::function<void()> _afterStep;
    double _lastFrame = -1;
    bool _drawn = false;
    bool _background = false;
};
