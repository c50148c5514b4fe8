// DesktopApp — the desktop host's window (or headless target), event loop and fixed-step frame.
#pragma once

#include "DesktopControls.h"
#include "DesktopWindow.h"
#include "host/automation/DesktopOptions.h"
#include "host/automation/GameHooks.h"
#include "host/automation/ScriptRunner.h"
#include "host/automation/SyntheticInput.h"

#include "app/InputPolicy.h"

#include <nlohmann/json.hpp>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace engine {
class Renderer;
}

class DesktopApp final : public GameInputTarget {
public:
    using GameHooks = ::GameHooks;

    explicit DesktopApp(DesktopOptions options);
    ~DesktopApp();

    // Opens the window or the headless target; false (logged) when that fails.
    bool open();
    // The window's size and place are not kept in the data folder (a window about that folder's refusal).
    void forgetWindow() { _remembersWindow = false; }
    void setGameHooks(GameHooks hooks) { _hooks = std::move(hooks); }
    // Runs until the game ends, the window closes, or the script or demo finishes. Returns the exit status.
    int run();
    // One pass of the loop: the events, the steps the clock owes, a frame. False once the run is over
    // (getExitStatus() then says how it ended). A browser calls it once per display frame.
    bool runFrame();
    int getExitStatus() const { return _status; }

    engine::Renderer* getRenderer() const { return _renderer.get(); }
    // Draws the current frame and writes it as PNG.
    bool screenshot(const std::string& path);

    // Every input of the player and of scripts reaches the game here and nowhere else, between two
    // simulation steps: the one place to record inputs or to play them again.
    void applyInput(const PlayerInput& in) override;

    // The portrait shape the game laid itself out for when it started (a replay starts the same way).
    int getGameShapeWidth() const override { return _gameShapeW; }
    int getGameShapeHeight() const override { return _gameShapeH; }

    // Frames drawn and presented so far (a frame equal to the one on screen is not drawn again).
    std::uint64_t getPresentedFrames() const { return _presented; }
    // The window as dumps show it: frame, the picture's place in it, design size, full screen, frames
    // presented, controllers, the keys' focus ring.
    nlohmann::json windowState() const;

private:
    void pollEvents(bool& quit);
    void handleEvent(const SDL_Event& e, bool& quit);
    void handlePointer(const SDL_Event& e);
    void handleWindowEvent(const SDL_WindowEvent& w);
    void stepOnce();
    // Marks the run over (keeping the window's place); returns false for runFrame.
    bool endRun();
    // A window point (or a finger's place, in pixels) in design units; clamped into the picture when
    // `clampToPicture`, else nullopt when it lies in the frame round the picture.
    std::optional<engine::Vec2> pixelToDesign(engine::Vec2 pixel, bool clampToPicture) const;
    engine::Vec2 windowToPixel(float x, float y) const;
    // The drawable's size now; the run's design is fitted into it again when it changed.
    void refitFrame();
    // Draws and presents the frame unless it is the picture already on screen; true when it presented.
    bool drawIfChanged();
    void toggleFullscreen();
    // Keeps the window's size and place (only while it is a plain window) for the next run.
    void rememberWindow();
    ScriptRunner::Hooks scriptHooks();
    std::optional<bool> condition(const std::string& c);
    bool writeDump(const std::string& path);

    DesktopOptions _options;
    GameHooks _hooks;
    SDL_Window* _window = nullptr;
    std::unique_ptr<engine::Renderer> _renderer;
    std::unique_ptr<ScriptRunner> _script;
    DesktopControls _controls;
    InputPolicy _input;
    std::unique_ptr<SyntheticInput> _synthetic;
    bool _mouseDown = false;
    std::set<int> _fingers; // fingers that began on the picture
    bool _background = false;

    // Frame pacing: the signature of the picture on screen, and whether it must be drawn regardless
    // (the window was uncovered, resized, or its content lost).
    std::uint64_t _shownSignature = 0;
    bool _mustDraw = true;
    std::uint64_t _presented = 0;

    int _gameShapeW = 0, _gameShapeH = 0;
    std::string _dataDir;
    WindowGeometry _windowed;
    bool _remembersWindow = true;
    Uint64 _saveWindowAt = 0; // SDL ticks when the moved or resized window is written; 0 none pending

    // The loop's own state between two frames.
    Uint64 _lastCounter = 0; // performance counter at the last frame; 0 before the first
    double _acc = 0;         // seconds the clock is ahead of the simulation
    std::size_t _nextDemoShot = 0;
    double _resultShotAt = -1;
    int _status = 0;
    bool _runOver = false;
};
