// DesktopApp — the desktop host's window (or headless target), event loop and fixed-step frame.
#pragma once

#include "DesktopOptions.h"
#include "ScriptRunner.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Renderer;
}
struct SDL_Window;

class DesktopApp {
public:
    // What the game adds to automation: the dump's content and the conditions `until` understands.
    struct GameHooks {
        std::function<nlohmann::json()> dump;
        std::function<std::optional<bool>(const std::string&)> condition;
        // Runs once per simulation step after the game's own step (the solver bot plays through it).
        std::function<void()> afterStep;
        // A non-negative value ends the run with that exit status (the bot's verdict).
        std::function<int()> exitStatus;
    };

    explicit DesktopApp(DesktopOptions options);
    ~DesktopApp();

    // Opens the window or the headless target; false (logged) when that fails.
    bool open();
    void setGameHooks(GameHooks hooks) { _hooks = std::move(hooks); }
    // Runs until the game ends, the window closes, or the script or demo finishes. Returns the exit status.
    int run();

    engine::Renderer* getRenderer() const { return _renderer.get(); }
    // Draws the current frame and writes it as PNG.
    bool screenshot(const std::string& path);

private:
    void pollEvents(bool& quit);
    void stepOnce();
    engine::Vec2 windowToDesign(int x, int y) const;
    ScriptRunner::Hooks scriptHooks();
    std::optional<bool> condition(const std::string& c);
    bool writeDump(const std::string& path);

    DesktopOptions _options;
    GameHooks _hooks;
    SDL_Window* _window = nullptr;
    std::unique_ptr<engine::Renderer> _renderer;
    std::unique_ptr<ScriptRunner> _script;
    bool _mouseDown = false;
    bool _background = false;
};
