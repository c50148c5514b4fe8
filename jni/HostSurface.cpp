// HostSurface — turns the host's surface, frame, touch and lifecycle calls into the engine's frame and
// dispatchers, rendering into a target of the surface's size.
#include "HostSurface.h"

#include "GameApp.h"
#include "NativeEntryPoints.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/KeypadDispatcher.h"
#include "engine/scene/TouchDispatcher.h"

#include <cmath>

namespace {
// Owned here and never destroyed at process exit: the render target's textures must not outlive the
// engine's texture list, whose order of destruction at exit is not ours to choose.
HostSurface* gSurface = nullptr;
} // namespace

HostSurface* HostSurface::instance() {
    if (!gSurface) {
        gSurface = new HostSurface();
    }
    return gSurface;
}

void HostSurface::resetForTesting() {
    delete gSurface;
    gSurface = nullptr;
}

HostSurface::HostSurface() = default;
HostSurface::~HostSurface() = default;

bool HostSurface::surfaceChanged(int width, int height) {
    if (_renderer && _renderer->getFrameWidth() == width && _renderer->getFrameHeight() == height) {
        // The same size again (the context came back): only what the lost context took is rebuilt.
        nativeRendererInit(width, height);
        _drawn = false;
        return true;
    }
    std::unique_ptr<engine::Renderer> target = engine::Renderer::createHeadless(width, height);
    if (!target) {
        ELOG_ERROR("surface of %dx%d pixels cannot be drawn to; the game keeps its previous surface", width,
                   height);
        return false;
    }
    const bool started = nativeGameApp() != nullptr;
    // The old target goes first: it hands its textures back, and the new one uploads them at its first draw.
    _renderer.reset();
    _renderer = std::move(target);
    nativeRendererInit(width, height);
    if (started) {
        // One design per run: the layout chosen on the first surface stays, shown whole on this one.
        engine::Director::getInstance()->resizeFrame(
            engine::Size(static_cast<float>(width), static_cast<float>(height)));
    }
    _drawn = false;
    _lastFrame = -1;
    return true;
}

bool HostSurface::frame(double nowSeconds) {
    engine::Director* d = engine::Director::getInstance();
    if (d->isEnded()) {
        return false;
    }
    if (!_renderer) {
        return true; // no surface yet: nothing to advance or draw
    }
    double elapsed = _lastFrame < 0 ? d->getAnimationInterval() : nowSeconds - _lastFrame;
    _lastFrame = nowSeconds;
    if (!std::isfinite(elapsed) || elapsed < 0) {
        elapsed = 0; // a clock that went backwards advances nothing rather than everything
    }
    const int steps = d->mainLoop(elapsed);
    if (d->isEnded()) {
        return false;
    }
    if (steps > 0 || !_drawn) {
        draw();
    }
    return true;
}

int HostSurface::advance(int steps) {
    engine::Director* d = engine::Director::getInstance();
    int ran = 0;
    const float dt = static_cast<float>(d->getAnimationInterval());
    while (ran < steps && d->isAnimating() && !d->isEnded()) {
        d->tick(dt);
        ++ran;
        if (_afterStep) {
            _afterStep();
        }
    }
    return ran;
}

void HostSurface::draw() {
    engine::Director* d = engine::Director::getInstance();
    if (_renderer && !d->isEnded()) {
        d->drawScene(*_renderer);
        _drawn = true;
    }
}

void HostSurface::touch(TouchPhase phase, int id, float x, float y) {
    if (!nativeGameApp() || !std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    engine::Director* d = engine::Director::getInstance();
    const engine::Vec2 p = d->convertToGL({x, y});
    engine::TouchDispatcher* touches = d->getTouchDispatcher();
    switch (phase) {
    case TouchPhase::Began:
        touches->touchBegan(id, p);
        break;
    case TouchPhase::Moved:
        touches->touchMoved(id, p);
        break;
    case TouchPhase::Ended:
        touches->touchEnded(id, p);
        break;
    case TouchPhase::Cancelled:
        touches->touchCancelled(id, p);
        break;
    }
}

void HostSurface::touchBegan(int id, float x, float y) {
    touch(TouchPhase::Began, id, x, y);
}

void HostSurface::touchMoved(int id, float x, float y) {
    touch(TouchPhase::Moved, id, x, y);
}

void HostSurface::touchEnded(int id, float x, float y) {
    touch(TouchPhase::Ended, id, x, y);
}

void HostSurface::touchCancelled(int id, float x, float y) {
    touch(TouchPhase::Cancelled, id, x, y);
}

void HostSurface::enterBackground() {
    GameApp* app = nativeGameApp();
    if (!app || _background) {
        return;
    }
    _background = true;
    // A finger on the glass when the app left will never be lifted here.
    engine::Director::getInstance()->getTouchDispatcher()->cancelAll();
    app->applicationDidEnterBackground();
}

void HostSurface::enterForeground() {
    GameApp* app = nativeGameApp();
    if (!app || !_background) {
        return;
    }
    _background = false;
    _lastFrame = -1;
    app->applicationWillEnterForeground();
}

void HostSurface::backKey() {
    if (nativeGameApp() && !_background) {
        engine::Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked();
    }
}

std::vector<std::uint32_t> HostSurface::readPixels(int& width, int& height) {
    width = height = 0;
    if (!_renderer || !_drawn) {
        return {};
    }
    return _renderer->readPixels(width, height);
}
