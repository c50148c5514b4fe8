// Director — the fixed-step frame and the rules for swapping scenes, including through a transition.
#include "engine/runtime/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/actions/Scheduler.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/scene/KeypadDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/scene/TransitionCrossFade.h"

#include <algorithm>

namespace engine {
namespace {
Director* g_director = nullptr;
// More frames' worth of steps than this in one call means the machine cannot keep up: drop the rest of
// the backlog rather than spiral.
constexpr int kMaxFramesPerCall = 4;
// The scene graph makes its stage through the director when a node first needs one.
[[maybe_unused]] const bool g_directorIsTheStage =
    (Stage::setMaker([]() -> Stage* { return Director::getInstance(); }), true);
} // namespace

Director* Director::getInstance() {
    if (!g_director) {
        g_director = new Director();
        Stage::setCurrent(g_director);
    }
    return g_director;
}

Director* Director::peekInstance() {
    return g_director;
}

void Director::resetForTesting() {
    if (!g_director) {
        return;
    }
    g_director->end();
    // Scenes may still be held elsewhere; destroying the director first makes their destructors skip it.
    Director* d = g_director;
    g_director = nullptr;
    Stage::setCurrent(nullptr);
    delete d;
}

Director::Director()
    : _scheduler(std::make_unique<Scheduler>()), _actionManager(std::make_unique<ActionManager>()),
      _touchDispatcher(std::make_unique<TouchDispatcher>()),
      _keypadDispatcher(std::make_unique<KeypadDispatcher>()) {}

Director::~Director() = default;

void Director::setFrameSize(Size pixels) {
    _frameSize = Size(std::max(1.0f, pixels.width), std::max(1.0f, pixels.height));
    applyDesignResolution();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) {
        ELOG_ERROR("setDesignResolutionSize: bad size %.1fx%.1f", width, height);
        return;
    }
    _designSize = Size(width, height);
    _policy = policy;
    applyDesignResolution();
}

void Director::resizeFrame(Size pixels) {
    _frameSize = Size(std::max(1.0f, pixels.width), std::max(1.0f, pixels.height));
    // The design, the window size the screens laid themselves out in and the part shown all stay: only
    // the scale and the placement follow the new frame.
    FrameFit fit = fitToFrame(_frameSize, Rect(_visibleOrigin, _visibleSize));
    _designScale = fit.scale;
    _pixelOffset = fit.offset;
    _viewport = fit.picture;
}

FrameFit Director::fitToFrame(Size frame, const Rect& shown) {
    FrameFit fit;
    const float fw = std::max(1.0f, frame.width), fh = std::max(1.0f, frame.height);
    const float sw = std::max(1e-3f, shown.size.width), sh = std::max(1e-3f, shown.size.height);
    fit.scale = std::min(fw / sw, fh / sh);
    const float left = (fw - sw * fit.scale) / 2, bottom = (fh - sh * fit.scale) / 2;
    fit.offset = Vec2(left - shown.origin.x * fit.scale, bottom - shown.origin.y * fit.scale);
    // Whole pixels, so that the picture's edge and the frame round it never share a blended column.
    const float x0 = std::clamp(std::round(left), 0.0f, fw), x1 = std::clamp(std::round(fw - left), 0.0f, fw);
    const float y0 = std::clamp(std::round(bottom), 0.0f, fh),
                y1 = std::clamp(std::round(fh - bottom), 0.0f, fh);
    fit.picture = Rect(x0, y0, x1 - x0, y1 - y0);
    return fit;
}

Rect Director::getViewportInPixels() const {
    if (_viewport.size.width <= 0 || _viewport.size.height <= 0) {
        return Rect(0, 0, _frameSize.width, _frameSize.height);
    }
    return _viewport;
}

void Director::applyDesignResolution() {
    float sx = _frameSize.width / _designSize.width;
    float sy = _frameSize.height / _designSize.height;
    switch (_policy) {
    case ResolutionPolicy::NoBorder:
        _designScale = std::max(sx, sy);
        break;
    case ResolutionPolicy::ShowAll:
    case ResolutionPolicy::ExactFit: // drawn uniformly too: our renderer never stretches
        _designScale = std::min(sx, sy);
        break;
    }
    _winSize = _designSize;
    _visibleSize = Size(std::min(_designSize.width, _frameSize.width / _designScale),
                        std::min(_designSize.height, _frameSize.height / _designScale));
    _visibleOrigin =
        Vec2((_designSize.width - _visibleSize.width) / 2, (_designSize.height - _visibleSize.height) / 2);
    _pixelOffset = Vec2((_frameSize.width - _designSize.width * _designScale) / 2,
                        (_frameSize.height - _designSize.height * _designScale) / 2);
    _viewport = fitToFrame(_frameSize, Rect(_visibleOrigin, _visibleSize)).picture;
}

Vec2 Director::convertToGL(Vec2 pixel) const {
    return pixelToDesign(pixel, _frameSize.height, _pixelOffset, _designScale);
}

int Director::mainLoop(double frameSeconds) {
    if (!_animating || _ended) {
        return 0;
    }
    _accumulator += std::max(0.0, frameSeconds);
    int frames = 0, steps = 0;
    // A tiny tolerance keeps 1/60 s frames from drifting into skipped steps by rounding.
    while (_accumulator + 1e-9 >= _animationInterval && frames < kMaxFramesPerCall && !_ended) {
        _accumulator -= _animationInterval;
        // Read again after every step: the game may stop hurrying in the middle of a frame.
        for (int i = 0; i < _stepsPerFrame && !_ended; ++i) {
            tick(static_cast<float>(_animationInterval));
            ++steps;
        }
        ++frames;
    }
    if (frames == kMaxFramesPerCall) {
        _accumulator = std::min(_accumulator, _animationInterval);
    }
    return steps;
}

void Director::tick(float dt) {
    if (_ended) {
        return;
    }
    // The pace this step is shown at, before the step's own updates change it.
    const int stepsPerFrame = _stepsPerFrame;
    MainThreadQueue::getInstance()->drain();
    _scheduler->update(dt);
    _actionManager->update(dt);
    if (_nextScene) {
        setNextScene();
        // The scene that left is gone now: the pictures only it showed (its fonts' pages among them) go
        // too, so a session never carries the textures of every screen it passed through.
        TextureCache::getInstance()->removeUnusedTextures();
    }
    ++_totalFrames;
    _totalTime += dt;
    _shownTime += dt / stepsPerFrame;
}

void Director::drawScene(Renderer& renderer) {
    renderer.setViewTransform(_designScale, _pixelOffset.x, _pixelOffset.y);
    renderer.setLetterbox(_viewport, _frameColor);
    renderer.beginFrame(Color4B{0, 0, 0, 255});
    if (_runningScene) {
        _runningScene->visit(renderer, AffineTransform::identity());
    }
    renderer.endFrame();
}

std::uint64_t Director::frameSignature(Renderer& renderer) {
    renderer.setViewTransform(_designScale, _pixelOffset.x, _pixelOffset.y);
    renderer.setLetterbox(_viewport, _frameColor);
    renderer.beginSignature();
    if (_runningScene) {
        _runningScene->visit(renderer, AffineTransform::identity());
    }
    return renderer.endSignature();
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        return;
    }
    if (_runningScene) {
        replaceScene(scene);
        return;
    }
    _ended = false;
    _runningScene = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        return;
    }
    if (!_runningScene) {
        runWithScene(scene);
        return;
    }
    _nextScene = scene;
    _sendCleanupToScene = true;
}

void Director::replaceSceneWithCrossFade(Scene* scene, float duration) {
    if (!scene) {
        return;
    }
    if (!_runningScene || duration <= 0) {
        replaceScene(scene);
        return;
    }
    replaceScene(TransitionCrossFade::create(duration, scene));
}

void Director::setNextScene() {
    RefPtr<Scene> next = std::move(_nextScene);
    RefPtr<Scene> old = _runningScene;
    bool oldIsTransition = old && old->isTransition();
    bool nextIsTransition = next->isTransition();
    auto* transition = oldIsTransition ? static_cast<TransitionCrossFade*>(old.get()) : nullptr;
    // A transition handing over to its own incoming scene: that scene is already on stage.
    bool handOver = transition && transition->getInScene() == next.get();

    if (transition) {
        transition->onExit();
        transition->cleanup();
        if (!handOver) {
            // Replaced in the middle of a fade: the half-arrived scene leaves too.
            Scene* in = transition->getInScene();
            in->onExitTransitionDidStart();
            in->onExit();
            in->cleanup();
        }
    } else if (old && !nextIsTransition) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    _runningScene = next;
    if (!handOver) {
        next->onEnter();
        if (!nextIsTransition) {
            next->onEnterTransitionDidFinish();
        }
    }
}

void Director::end() {
    if (_runningScene) {
        RefPtr<Scene> s = std::move(_runningScene);
        s->onExitTransitionDidStart();
        s->onExit();
        s->cleanup();
        if (s->isTransition()) {
            auto* t = static_cast<TransitionCrossFade*>(s.get());
            if (Scene* in = t->getInScene(); in && in->isRunning()) {
                in->onExit();
                in->cleanup();
            }
        }
    }
    _nextScene = nullptr;
    _ended = true;
    _stepsPerFrame = 1;
    _scheduler->unscheduleAll();
    _actionManager->removeAllActions();
    _touchDispatcher->removeAllDelegates();
}

} // namespace engine
