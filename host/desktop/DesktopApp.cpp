// DesktopApp — one loop for both modes: a window paced by the display, or headless as fast as it goes.
#include "DesktopApp.h"
#include "DesktopInstall.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Scene.h"
#include "jni/GameApp.h"
#include "jni/NativeEntryPoints.h"

#include <SDL.h>

#include <cstdio>
#include <fstream>

namespace {
constexpr float kStep = 1.0f / 60.0f;
// Seconds of play after the result is known before the demo's last picture (the popup counts up).
constexpr double kDemoResultSettle = 3.0;
// Finger ids are kept apart from the mouse's touch id 0.
constexpr int kFingerIdBase = 1;
} // namespace

DesktopApp::DesktopApp(DesktopOptions options) : _options(std::move(options)) {}

DesktopApp::~DesktopApp() {
    _renderer.reset();
    if (_window) {
        SDL_DestroyWindow(_window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool DesktopApp::open() {
    if (_options.headless) {
        // No display is needed: SDL's dummy video driver and a software target in memory.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        ELOG_ERROR("cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    if (_options.headless) {
        _renderer = engine::Renderer::createHeadless(_options.width, _options.height);
    } else {
        Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
        if (_options.fullscreen) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        } else if (!_options.sizeGiven) {
            // The phone-shaped default must not run off a short laptop screen: the cannon is at the bottom.
            SDL_Rect usable{};
            if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
                fitWindowToDisplay(_options.width, _options.height, usable.w, usable.h);
            }
        }
        _window = SDL_CreateWindow("Fizzlark", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _options.width,
                                   _options.height, flags);
        if (!_window) {
            ELOG_ERROR("cannot open a window: %s", SDL_GetError());
            return false;
        }
        applyWindowIdentity(_window);
        _renderer = engine::Renderer::createForWindow(_window);
    }
    if (!_renderer) {
        ELOG_ERROR("cannot create a renderer");
        return false;
    }
    if (!_options.scriptFile.empty()) {
        _script = std::make_unique<ScriptRunner>();
        std::string error;
        if (!_script->load(_options.scriptFile, error)) {
            ELOG_ERROR("%s", error.c_str());
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
    }
    // The game starts from the drawing surface's first creation, as on a phone.
    nativeRendererInit(_renderer->getFrameWidth(), _renderer->getFrameHeight());
    return true;
}

engine::Vec2 DesktopApp::windowToDesign(int x, int y) const {
    // Mouse coordinates are in window points; the drawable may have more pixels (high-DPI screens).
    float sx = 1, sy = 1;
    if (_window) {
        int ww, wh;
        SDL_GetWindowSize(_window, &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = static_cast<float>(_renderer->getFrameWidth()) / static_cast<float>(ww);
            sy = static_cast<float>(_renderer->getFrameHeight()) / static_cast<float>(wh);
        }
    }
    return engine::Director::getInstance()->convertToGL(
        {static_cast<float>(x) * sx, static_cast<float>(y) * sy});
}

void DesktopApp::pollEvents(bool& quit) {
    engine::Director* d = engine::Director::getInstance();
    engine::TouchDispatcher* touches = d->getTouchDispatcher();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                _mouseDown = true;
                touches->touchBegan(0, windowToDesign(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && _mouseDown) {
                touches->touchMoved(0, windowToDesign(e.motion.x, e.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && _mouseDown) {
                _mouseDown = false;
                touches->touchEnded(0, windowToDesign(e.button.x, e.button.y));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int id = kFingerIdBase + static_cast<int>(e.tfinger.fingerId & 0xFFFF);
            engine::Vec2 p = d->convertToGL({e.tfinger.x * static_cast<float>(_renderer->getFrameWidth()),
                                             e.tfinger.y * static_cast<float>(_renderer->getFrameHeight())});
            if (e.type == SDL_FINGERDOWN) {
                touches->touchBegan(id, p);
            } else if (e.type == SDL_FINGERMOTION) {
                touches->touchMoved(id, p);
            } else {
                touches->touchEnded(id, p);
            }
            break;
        }
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                d->getKeypadDispatcher()->dispatchBackClicked();
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !_background) {
                _background = true;
                touches->cancelAll();
                if (GameApp* app = nativeGameApp()) {
                    app->applicationDidEnterBackground();
                }
            } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && _background) {
                _background = false;
                if (GameApp* app = nativeGameApp()) {
                    app->applicationWillEnterForeground();
                }
            }
            break;
        default:
            break;
        }
    }
}

bool DesktopApp::screenshot(const std::string& path) {
    engine::Director::getInstance()->drawScene(*_renderer);
    return _renderer->saveScreenshot(path);
}

std::optional<bool> DesktopApp::condition(const std::string& c) {
    if (_hooks.condition) {
        if (auto v = _hooks.condition(c)) {
            return v;
        }
    }
    return std::nullopt;
}

bool DesktopApp::writeDump(const std::string& path) {
    nlohmann::json j;
    if (_hooks.dump) {
        j = _hooks.dump();
    }
    j["time"] = engine::Director::getInstance()->getTotalTime();
    j["frames"] = engine::Director::getInstance()->getTotalFrames();
    std::ofstream out(path);
    if (!out) {
        return false;
    }
    out << j.dump(2) << "\n";
    return static_cast<bool>(out);
}

ScriptRunner::Hooks DesktopApp::scriptHooks() {
    engine::TouchDispatcher* touches = engine::Director::getInstance()->getTouchDispatcher();
    ScriptRunner::Hooks h;
    h.touchDown = [touches](int id, engine::Vec2 p) { touches->touchBegan(id, p); };
    h.touchMove = [touches](int id, engine::Vec2 p) { touches->touchMoved(id, p); };
    h.touchUp = [touches](int id, engine::Vec2 p) { touches->touchEnded(id, p); };
    h.back = [] { engine::Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked(); };
    h.screenshot = [this](const std::string& p) { return screenshot(p); };
    h.dump = [this](const std::string& p) { return writeDump(p); };
    h.condition = [this](const std::string& c) { return condition(c); };
    return h;
}

void DesktopApp::stepOnce() {
    engine::Director* d = engine::Director::getInstance();
    if (_script) {
        // Script commands act before the step, at the time the step starts.
        _script->step(d->getTotalTime(), scriptHooks());
    }
    d->tick(kStep);
    if (_hooks.afterStep) {
        _hooks.afterStep();
    }
}

int DesktopApp::run() {
    engine::Director* d = engine::Director::getInstance();
    // The headless demo: a few seconds of play with pictures along the way.
    const double demoShots[] = {1.0, 3.0, 6.0, 10.0};
    std::size_t nextDemoShot = 0;
    bool demo = !_options.demoDir.empty();
    double resultShotAt = -1;
    Uint64 last = SDL_GetPerformanceCounter();
    double acc = 0;
    bool quit = false;
    int status = 0;
    while (!quit && !d->isEnded()) {
        pollEvents(quit);
        if (_options.headless) {
            // As fast as the machine goes: every loop is exactly one simulation step.
            if (d->isAnimating()) {
                stepOnce();
            }
        } else {
            Uint64 now = SDL_GetPerformanceCounter();
            acc += static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
            last = now;
            int steps = 0;
            while (acc >= kStep && steps < 4 && d->isAnimating()) {
                acc -= kStep;
                stepOnce();
                ++steps;
            }
            if (steps == 4) {
                acc = 0; // too slow to catch up: drop the backlog rather than spiral
            }
            if (!d->isEnded()) {
                d->drawScene(*_renderer);
            }
            if (!d->isAnimating()) {
                SDL_Delay(50); // in the background: no frames to draw
            }
        }
        if (_script && _script->isFinished()) {
            status = _script->getExitCode();
            break;
        }
        if (_hooks.exitStatus) {
            int s = _hooks.exitStatus();
            if (s >= 0 && !demo) {
                status = s;
                break;
            }
            if (s >= 0 && demo) {
                // The demo lets the result popup count the score up before its last picture.
                if (resultShotAt < 0) {
                    resultShotAt = d->getTotalTime() + kDemoResultSettle;
                }
                if (d->getTotalTime() >= resultShotAt) {
                    status = s;
                    screenshot(_options.demoDir + "/demo_result.png");
                    break;
                }
            }
        }
        if (demo && _options.autoplay) {
            // The bot plays the whole level: a picture every 2 s of play until it ends (bounded).
            if (nextDemoShot < 200 &&
                d->getTotalTime() + 1e-9 >= 2.0 * static_cast<double>(nextDemoShot + 1)) {
                char name[64];
                std::snprintf(name, sizeof name, "/demo_%02zu.png", nextDemoShot + 1);
                screenshot(_options.demoDir + name);
                ++nextDemoShot;
            }
        } else if (demo) {
            if (nextDemoShot < std::size(demoShots) && d->getTotalTime() + 1e-9 >= demoShots[nextDemoShot]) {
                char name[64];
                std::snprintf(name, sizeof name, "/demo_%02zu.png", nextDemoShot + 1);
                screenshot(_options.demoDir + name);
                ++nextDemoShot;
            }
            if (nextDemoShot >= std::size(demoShots)) {
                break;
            }
        }
    }
    return status;
}
