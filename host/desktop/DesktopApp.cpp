// DesktopApp — one loop for both modes: a window paced to the display (vsync where the renderer has it,
// else a sleep to the next 1/60 s step) that draws a frame only when a step changed the picture, or
// headless as fast as it goes.
#include "DesktopApp.h"
#include "DesktopInstall.h"

#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "jni/GameApp.h"
#include "jni/NativeEntryPoints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {
constexpr float kStep = 1.0f / 60.0f;
// Seconds of play after the result is known before the demo's last picture (the popup counts up).
constexpr double kDemoResultSettle = 3.0;
// Finger ids are kept apart from the mouse's touch id 0.
constexpr int kFingerIdBase = 1;
// A window smaller than this shows nothing a player could use.
constexpr int kMinWindowSide = 160;
// A moved or resized window is written down once it has been still this long.
constexpr Uint64 kSaveWindowAfterMs = 1000;
#ifndef __EMSCRIPTEN__
// While minimised the loop only looks at its events this often.
constexpr int kHiddenWaitMs = 500;
#endif
// A loop owing more frames than this has fallen too far behind: the backlog is dropped, not chased.
constexpr int kMaxFramesBehind = 4;

PlayerInput touchInput(PlayerInput::Kind kind, int id, engine::Vec2 p) {
    PlayerInput in;
    in.kind = kind;
    in.id = id;
    in.point = p;
    return in;
}

PlayerInput plainInput(PlayerInput::Kind kind) {
    PlayerInput in;
    in.kind = kind;
    return in;
}
} // namespace

DesktopApp::DesktopApp(DesktopOptions options) : _options(std::move(options)) {}

DesktopApp::~DesktopApp() {
    _synthetic.reset();
    _renderer.reset();
    if (_window) {
        SDL_DestroyWindow(_window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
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
    _dataDir = _options.dataDir.empty() ? defaultDataDir() : _options.dataDir;
    if (_options.headless) {
        _renderer = engine::Renderer::createHeadless(_options.width, _options.height);
    } else {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            ELOG_WARN("no game controllers: %s", SDL_GetError());
        }
        int w = _options.width, h = _options.height;
        std::optional<WindowGeometry> saved;
        SDL_Rect usable{};
        const bool usableKnown = SDL_GetDisplayUsableBounds(0, &usable) == 0;
        if (!_options.sizeGiven) {
            // The window the player left last time, shrunk (keeping its shape) when the screen is smaller.
            saved = loadWindowGeometry(_dataDir);
            if (saved) {
                w = saved->width;
                h = saved->height;
            }
            if (usableKnown) {
                fitWindowToDisplay(w, h, usable.w, usable.h);
            }
        }
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        if (usableKnown) {
            // SDL would centre it on the whole screen, which puts the bottom of a window that fills the
            // height under a panel.
            placeWindowInDisplay(w, h, usable.x, usable.y, usable.w, usable.h, x, y);
        }
        if (saved) {
            std::vector<SDL_Rect> displays;
            for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
                SDL_Rect r;
                if (SDL_GetDisplayUsableBounds(i, &r) == 0) {
                    displays.push_back(r);
                }
            }
            WindowGeometry place = *saved;
            place.width = w;
            if (isPlaceOnScreen(place, displays)) {
                x = saved->x;
                y = saved->y;
            }
        }
        Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
        // Full screen as asked, or as the player left it (a --size asks for a window of that size).
        if (_options.fullscreen || (saved && saved->fullscreen)) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
        _window = SDL_CreateWindow("Fizzlark", x, y, w, h, flags);
        if (!_window) {
            ELOG_ERROR("cannot open a window: %s", SDL_GetError());
            return false;
        }
#ifndef __EMSCRIPTEN__
        // (A page has its own title and icons.)
        applyWindowIdentity(_window);
#endif
        SDL_SetWindowMinimumSize(_window, kMinWindowSide, kMinWindowSide);
        // Leaving full screen comes back to this.
        _windowed.width = w;
        _windowed.height = h;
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
        _synthetic = std::make_unique<SyntheticInput>();
    }
    // The game starts from the drawing surface's first creation, as on a phone. It lays itself out for a
    // portrait shape: a landscape frame shows the portrait picture asked for with --size (else the default
    // window's 480:800) at its full height, framed.
    const int frameW = _renderer->getFrameWidth(), frameH = _renderer->getFrameHeight();
    int shapeW = 0, shapeH = 0;
    gameShapeForFrame(frameW, frameH, _options.sizeGiven ? _options.width : 0,
                      _options.sizeGiven ? _options.height : 0, shapeW, shapeH);
    nativeRendererInit(shapeW, shapeH);
    _gameShapeW = shapeW;
    _gameShapeH = shapeH;
    if (shapeW != frameW || shapeH != frameH) {
        engine::Director::getInstance()->resizeFrame(
            engine::Size(static_cast<float>(frameW), static_cast<float>(frameH)));
    }
    return true;
}

engine::Vec2 DesktopApp::windowToPixel(float x, float y) const {
    // Mouse coordinates are in window points; the drawable may have more pixels (high-DPI screens).
    const engine::Size frame = engine::Director::getInstance()->getFrameSize();
    float sx = 1, sy = 1;
    if (_window) {
        int ww, wh;
        SDL_GetWindowSize(_window, &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = frame.width / static_cast<float>(ww);
            sy = frame.height / static_cast<float>(wh);
        }
    }
    return {x * sx, y * sy};
}

std::optional<engine::Vec2> DesktopApp::pixelToDesign(engine::Vec2 pixel, bool clampToPicture) const {
    engine::Director* d = engine::Director::getInstance();
    const engine::Rect picture = d->getViewportInPixels();
    if (clampToPicture) {
        // A finger dragged off the picture keeps aiming along its edge, as one dragged off a phone does.
        pixel.x = std::clamp(pixel.x, picture.getMinX(), picture.getMaxX());
        pixel.y = std::clamp(pixel.y, picture.getMinY(), picture.getMaxY());
    } else if (!picture.containsPoint(pixel)) {
        return std::nullopt; // a press on the frame round the picture touches nothing
    }
    return d->convertToGL(pixel);
}

void DesktopApp::applyInput(const PlayerInput& in) {
    if (_hooks.input && !_hooks.input(in)) {
        return;
    }
    // The window's own part first: which pointers it follows, whether it is in the background.
    switch (in.kind) {
    case PlayerInput::Kind::TouchesCancelled:
        _mouseDown = false;
        _fingers.clear();
        break;
    case PlayerInput::Kind::Background:
        _background = true;
        _mouseDown = false;
        _fingers.clear();
        break;
    case PlayerInput::Kind::Foreground:
        _background = false;
        _mustDraw = true;
        break;
    default:
        break;
    }
    _input.apply(in);
    if (in.kind == PlayerInput::Kind::Background || in.kind == PlayerInput::Kind::Foreground) {
        if (GameApp* app = nativeGameApp()) {
            if (in.kind == PlayerInput::Kind::Background) {
                app->applicationDidEnterBackground();
            } else {
                app->applicationWillEnterForeground();
            }
        }
    }
}

void DesktopApp::pollEvents(bool& quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        handleEvent(e, quit);
    }
}

void DesktopApp::handleEvent(const SDL_Event& e, bool& quit) {
    switch (e.type) {
    case SDL_QUIT:
        quit = true;
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        handlePointer(e);
        return;
    case SDL_WINDOWEVENT:
        handleWindowEvent(e.window);
        return;
    default: {
        std::vector<PlayerInput> inputs;
        if (_controls.handle(e, inputs) == DesktopControls::WindowCommand::ToggleFullscreen) {
            toggleFullscreen();
        }
        for (const PlayerInput& in : inputs) {
            applyInput(in);
        }
        return;
    }
    }
}

void DesktopApp::handlePointer(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            auto p = pixelToDesign(
                windowToPixel(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), false);
            if (p) {
                _mouseDown = true;
                applyInput(touchInput(PlayerInput::Kind::TouchBegan, 0, *p));
            }
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && _mouseDown) {
            auto p = pixelToDesign(
                windowToPixel(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), true);
            applyInput(touchInput(PlayerInput::Kind::TouchMoved, 0, *p));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && _mouseDown) {
            _mouseDown = false;
            auto p = pixelToDesign(
                windowToPixel(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), true);
            applyInput(touchInput(PlayerInput::Kind::TouchEnded, 0, *p));
        }
        break;
    default: {
        // Fingers: places are fractions of the window, the same for points and pixels.
        const int id = kFingerIdBase + static_cast<int>(e.tfinger.fingerId & 0xFFFF);
        const engine::Size frame = engine::Director::getInstance()->getFrameSize();
        const engine::Vec2 pixel(e.tfinger.x * frame.width, e.tfinger.y * frame.height);
        if (e.type == SDL_FINGERDOWN) {
            if (auto p = pixelToDesign(pixel, false)) {
                _fingers.insert(id);
                applyInput(touchInput(PlayerInput::Kind::TouchBegan, id, *p));
            }
        } else if (_fingers.count(id)) {
            const bool up = e.type == SDL_FINGERUP;
            if (up) {
                _fingers.erase(id);
            }
            applyInput(touchInput(up ? PlayerInput::Kind::TouchEnded : PlayerInput::Kind::TouchMoved, id,
                                  *pixelToDesign(pixel, true)));
        }
        break;
    }
    }
}

void DesktopApp::handleWindowEvent(const SDL_WindowEvent& w) {
    const Uint32 flags = _window ? SDL_GetWindowFlags(_window) : 0;
    const bool plainWindow =
        (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) == 0;
    switch (w.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
        refitFrame();
        _mustDraw = true;
        if (plainWindow) {
            _saveWindowAt = SDL_GetTicks64() + kSaveWindowAfterMs;
        }
        break;
    case SDL_WINDOWEVENT_MOVED:
        if (plainWindow) {
            _saveWindowAt = SDL_GetTicks64() + kSaveWindowAfterMs;
        }
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
        // The window system may have lost what was on screen: the next step draws it again.
        _mustDraw = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        // The releases of keys held now will go to another window: let go of them here.
        std::vector<PlayerInput> inputs;
        _controls.releaseAll(inputs);
        if (_mouseDown || !_fingers.empty()) {
            inputs.push_back(plainInput(PlayerInput::Kind::TouchesCancelled));
        }
        inputs.push_back(plainInput(PlayerInput::Kind::FocusLost));
        for (const PlayerInput& in : inputs) {
            applyInput(in);
        }
        break;
    }
    default:
        break;
    }
    // Minimised or hidden, whichever event said so: the game goes to the background and its sound with it.
    const bool hidden = (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    if (hidden != _background) {
        applyInput(plainInput(hidden ? PlayerInput::Kind::Background : PlayerInput::Kind::Foreground));
    }
}

void DesktopApp::refitFrame() {
    int w = 0, h = 0;
    if (!_window || SDL_GetRendererOutputSize(_renderer->getSDLRenderer(), &w, &h) != 0 || w <= 0 || h <= 0) {
        return;
    }
    engine::Director* d = engine::Director::getInstance();
    const engine::Size now(static_cast<float>(w), static_cast<float>(h));
    if (!(now == d->getFrameSize())) {
        d->resizeFrame(now);
        _mustDraw = true;
    }
}

bool DesktopApp::drawIfChanged() {
    engine::Director* d = engine::Director::getInstance();
    refitFrame();
    // Menus at rest, a paused game, a popup that has stopped moving: the same picture again is not drawn,
    // and without a present nothing is handed to the display.
    const std::uint64_t signature = d->frameSignature(*_renderer);
    if (!_mustDraw && signature == _shownSignature) {
        return false;
    }
    if (_mustDraw) {
        // Uncovered, resized, back from the background: the window may hold none of the last frame.
        _renderer->invalidate();
    }
    d->drawScene(*_renderer);
    _shownSignature = signature;
    _mustDraw = false;
    ++_presented;
    return true;
}

void DesktopApp::toggleFullscreen() {
    if (!_window) {
        return;
    }
    const bool full = (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!full) {
        rememberWindow();
    }
    if (SDL_SetWindowFullscreen(_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        ELOG_WARN("cannot %s full screen: %s", full ? "leave" : "go", SDL_GetError());
    }
    if (full && _windowed.width > 0) {
        SDL_SetWindowSize(_window, _windowed.width, _windowed.height);
    }
    _mustDraw = true;
    refitFrame();
}

void DesktopApp::rememberWindow() {
    _saveWindowAt = 0;
    if (!_remembersWindow || !_window ||
        (SDL_GetWindowFlags(_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) {
        return;
    }
    if (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) {
        // Full screen is kept with the window it leaves to, so the next start opens as the player left.
        WindowGeometry g = _windowed;
        g.fullscreen = true;
        if (g.width >= kMinWindowSide && g.height >= kMinWindowSide) {
            saveWindowGeometry(_dataDir, g);
        }
        return;
    }
    WindowGeometry g;
    SDL_GetWindowSize(_window, &g.width, &g.height);
    SDL_GetWindowPosition(_window, &g.x, &g.y);
    // The window manager places a new window by its frame, while the place read here is the drawing
    // area's: without the frame's edges the window would creep down and right at every start.
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(_window, &top, &left, nullptr, nullptr) == 0) {
        g.x -= left;
        g.y -= top;
    }
    g.hasPosition = true;
    if (g.width < kMinWindowSide || g.height < kMinWindowSide) {
        return;
    }
    _windowed = g;
    saveWindowGeometry(_dataDir, g);
}

bool DesktopApp::screenshot(const std::string& path) {
    engine::Director* d = engine::Director::getInstance();
    refitFrame();
    if (!_window) {
        d->drawScene(*_renderer);
        return _renderer->saveScreenshot(path);
    }
    // A window's pixels are read just before they are presented; that frame is then the one on screen.
    bool ok = false;
    _renderer->requestScreenshot(path, [&ok](bool written) { ok = written; });
    _shownSignature = d->frameSignature(*_renderer);
    d->drawScene(*_renderer);
    _mustDraw = false;
    ++_presented;
    return ok;
}

std::optional<bool> DesktopApp::condition(const std::string& c) {
    // frame=WxH: the drawable has that size (a resize or full screen has landed).
    if (c.rfind("frame=", 0) == 0) {
        const engine::Size f = engine::Director::getInstance()->getFrameSize();
        return c.substr(6) ==
               std::to_string(static_cast<int>(f.width)) + "x" + std::to_string(static_cast<int>(f.height));
    }
    if (_hooks.condition) {
        if (auto v = _hooks.condition(c)) {
            return v;
        }
    }
    return std::nullopt;
}

nlohmann::json DesktopApp::windowState() const {
    engine::Director* d = engine::Director::getInstance();
    const engine::Size frame = d->getFrameSize();
    const engine::Rect pic = d->getViewportInPixels();
    const engine::Size design = d->getWinSize();
    return {
        {"frame", {frame.width, frame.height}},
        {"picture", {pic.origin.x, pic.origin.y, pic.size.width, pic.size.height}},
        {"design", {design.width, design.height}},
        {"fullscreen", _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0},
        {"presented", _presented},
        {"pads", _controls.getPadCount()},
        {"keyFocus", _input.focusState()},
    };
}

bool DesktopApp::writeDump(const std::string& path) {
    nlohmann::json j;
    if (_hooks.dump) {
        j = _hooks.dump();
    }
    j["time"] = engine::Director::getInstance()->getTotalTime();
    j["frames"] = engine::Director::getInstance()->getTotalFrames();
    j["window"] = windowState();
    std::ofstream out(path);
    if (!out) {
        return false;
    }
    out << j.dump(2) << "\n";
    return static_cast<bool>(out);
}

ScriptRunner::Hooks DesktopApp::scriptHooks() {
    ScriptRunner::Hooks h;
    h.touchDown = [this](int id, engine::Vec2 p) {
        applyInput(touchInput(PlayerInput::Kind::TouchBegan, id, p));
    };
    h.touchMove = [this](int id, engine::Vec2 p) {
        applyInput(touchInput(PlayerInput::Kind::TouchMoved, id, p));
    };
    h.touchUp = [this](int id, engine::Vec2 p) {
        applyInput(touchInput(PlayerInput::Kind::TouchEnded, id, p));
    };
    h.back = [this] { applyInput(plainInput(PlayerInput::Kind::Back)); };
    h.screenshot = [this](const std::string& p) { return screenshot(p); };
    h.dump = [this](const std::string& p) { return writeDump(p); };
    h.condition = [this](const std::string& c) { return condition(c); };
    // Devices go out as SDL events and come back through pollEvents, as the player's own do.
    const Uint32 windowId = _window ? SDL_GetWindowID(_window) : 0;
    h.key = [this, windowId](const std::string& k, bool down) { return _synthetic->key(k, down, windowId); };
    h.click = [this, windowId](engine::Vec2 p, bool down) { return _synthetic->mouse(p, down, windowId); };
    h.pad = [this](const std::string& control, bool down, float value) {
        return _synthetic->pad(control, down, value);
    };
    h.resize = [this](int w, int hgt) -> std::string {
        if (!_window) {
            return "resize needs a window (this run is headless)";
        }
        if (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) {
            toggleFullscreen();
        }
        SDL_SetWindowSize(_window, w, hgt);
        return "";
    };
    h.fullscreen = [this]() -> std::string {
        if (!_window) {
            return "fullscreen needs a window (this run is headless)";
        }
        toggleFullscreen();
        return "";
    };
    h.minimize = [this]() -> std::string {
        if (!_window) {
            return "minimize needs a window (this run is headless)";
        }
        SDL_MinimizeWindow(_window);
        return "";
    };
    return h;
}

void DesktopApp::stepOnce() {
    engine::Director* d = engine::Director::getInstance();
    if (_hooks.beforeStep) {
        _hooks.beforeStep();
    }
    if (_script) {
        // Script commands act before the step, at the time the step starts.
        _script->step(d->getTotalTime(), scriptHooks());
    }
    if (std::optional<PlayerInput> aim = _input.heldAimForNewScreen()) {
        applyInput(*aim);
    }
    d->tick(kStep);
    engine::AudioEngine::advanceClock(d->getTotalTime());
    _input.afterStep();
    if (_hooks.afterStep) {
        _hooks.afterStep();
    }
}

int DesktopApp::run() {
    while (runFrame()) {
    }
    return _status;
}

bool DesktopApp::runFrame() {
    if (_runOver) {
        return false;
    }
    engine::Director* d = engine::Director::getInstance();
    // The headless demo: a few seconds of play with pictures along the way.
    static constexpr double kDemoShots[] = {1.0, 3.0, 6.0, 10.0};
    const bool demo = !_options.demoDir.empty();
    if (_lastCounter == 0) {
        _lastCounter = SDL_GetPerformanceCounter();
    }
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    bool quit = d->isEnded();
#ifndef __EMSCRIPTEN__
    if (_background && !quit) {
        // Minimised or hidden: no steps and no frames; the loop sleeps in the event queue. (A browser
        // simply stops calling a hidden tab's frames.)
        SDL_WaitEventTimeout(nullptr, kHiddenWaitMs);
    }
#endif
    if (!quit) {
        pollEvents(quit);
    }
    if (quit) {
        return endRun();
    }
    if (_saveWindowAt != 0 && SDL_GetTicks64() >= _saveWindowAt) {
        rememberWindow();
    }
    if (_options.headless) {
        // As fast as the machine goes: every loop is exactly one simulation step.
        if (d->isAnimating()) {
            stepOnce();
        }
    } else {
        Uint64 now = SDL_GetPerformanceCounter();
        // A replay in a window plays at its own pace; anything else as the clock goes.
        _acc += (_options.replaySpeed > 0 ? _options.replaySpeed : 1.0) *
                static_cast<double>(now - _lastCounter) / frequency;
        _lastCounter = now;
        if (!d->isAnimating()) {
            _acc = 0; // time in the background is not played afterwards
        }
        int frames = 0;
        while (_acc >= kStep && frames < kMaxFramesBehind && d->isAnimating() && !d->isEnded()) {
            _acc -= kStep;
            // While the game hurries (a level's ending) each 1/60 s plays several of the same fixed steps;
            // read again after every step, as the hurry may end in the middle of a frame.
            for (int i = 0; i < d->getStepsPerFrame() && d->isAnimating() && !d->isEnded(); ++i) {
                stepOnce();
            }
            ++frames;
        }
        if (frames == kMaxFramesBehind) {
            _acc = 0; // too slow to catch up: drop the backlog rather than spiral
        }
        // A frame only after a step: nothing else changes the picture.
        const bool presented = frames > 0 && !d->isEnded() && !_background && drawIfChanged();
#ifndef __EMSCRIPTEN__
        if (!presented && !_background) {
            // Nothing went to the display (which, with vsync, would have paced the loop): sleep until
            // the next step is due. (In a browser the page's own frames pace the loop.)
            const double wait = std::max(0.0, static_cast<double>(kStep) - _acc);
            SDL_Delay(static_cast<Uint32>(std::ceil(wait * 1000.0)));
        }
#else
        (void)presented;
#endif
    }
    if (_script && _script->isFinished()) {
        _status = _script->getExitCode();
        return endRun();
    }
    if (_hooks.exitStatus) {
        int s = _hooks.exitStatus();
        if (s >= 0 && !demo) {
            _status = s;
            return endRun();
        }
        if (s >= 0 && demo) {
            // The demo lets the result popup count the score up before its last picture.
            if (_resultShotAt < 0) {
                _resultShotAt = d->getTotalTime() + kDemoResultSettle;
            }
            if (d->getTotalTime() >= _resultShotAt) {
                _status = s;
                screenshot(_options.demoDir + "/demo_result.png");
                return endRun();
            }
        }
    }
    if (demo && _options.autoplay) {
        // The bot plays the whole level: a picture every 2 s of play until it ends (bounded).
        if (_nextDemoShot < 200 && d->getTotalTime() + 1e-9 >= 2.0 * static_cast<double>(_nextDemoShot + 1)) {
            char name[64];
            std::snprintf(name, sizeof name, "/demo_%02zu.png", _nextDemoShot + 1);
            screenshot(_options.demoDir + name);
            ++_nextDemoShot;
        }
    } else if (demo) {
        if (_nextDemoShot < std::size(kDemoShots) && d->getTotalTime() + 1e-9 >= kDemoShots[_nextDemoShot]) {
            char name[64];
            std::snprintf(name, sizeof name, "/demo_%02zu.png", _nextDemoShot + 1);
            screenshot(_options.demoDir + name);
            ++_nextDemoShot;
        }
        if (_nextDemoShot >= std::size(kDemoShots)) {
            return endRun();
        }
    }
    return true;
}

bool DesktopApp::endRun() {
    if (!_runOver) {
        _runOver = true;
        rememberWindow();
    }
    return false;
}
