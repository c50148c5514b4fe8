// ScriptRunner — plays an automation script against the running game, one simulation step at a time.
#pragma once

#include "engine/base/Geometry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class ScriptRunner {
public:
    // A script is a few hundred lines a person or a test wrote; a file far larger is no script.
    static constexpr std::size_t kMaxBytes = 4u << 20;

    // What the script can reach in the game; the host wires these.
    struct Hooks {
        std::function<void(int id, engine::Vec2)> touchDown, touchMove, touchUp;
        std::function<void()> back;
        std::function<bool(const std::string& path)> screenshot;
        // Writes the dump file; false when it could not.
        std::function<bool(const std::string& path)> dump;
        // True when the condition holds; nullopt when the game does not know the condition.
        std::function<std::optional<bool>(const std::string& condition)> condition;
        // The player's devices, sent through the host's own event path. Each returns "" when done, or why
        // it could not be (the line then fails); a hook left unset fails its lines.
        // A key by its SDL name ("Left", "Space", "Left_Shift": '_' for spaces) going down or up.
        std::function<std::string(const std::string& key, bool down)> key;
        // The left mouse button at a window point (pixels from the top left) going down or up.
        std::function<std::string(engine::Vec2 windowPoint, bool down)> click;
        // The window's new size in window points; full screen toggled; the window minimised (the game
        // then stands still until the player brings it back).
        std::function<std::string(int width, int height)> resize;
        std::function<std::string()> fullscreen;
        std::function<std::string()> minimize;
        // A virtual game controller: "connect", "disconnect", a button name going down or up, or
        // "axis NAME" moved to `value` (-1..1).
        std::function<std::string(const std::string& control, bool down, float value)> pad;
    };

    // Reads the script; false with `error` naming the line when a line cannot be read.
    bool load(const std::string& path, std::string& error);
    bool parse(const std::string& text, std::string& error);

    // Runs what is due at simulated time `now` (seconds). Call once per simulation step.
    void step(double now, const Hooks& hooks);
    bool isFinished() const { return _finished; }
    // 0 when the script ran to its end or quit; 1 when an `until` timed out or a step failed.
    int getExitCode() const { return _exitCode; }
    const std::string& getFailure() const { return _failure; }

private:
    struct Command {
        enum class Kind {
            Wait,
            Tap,
            Drag,
            Back,
            Screenshot,
            Dump,
            Until,
            Quit,
            Key,
            Click,
            Resize,
            Fullscreen,
            Minimize,
            Pad
        } kind;
        // Key, click and pad presses: 0 down then up a moment later, 1 down only, 2 up only.
        int press = 0;
        int line = 0;
        double seconds = 0;
        engine::Vec2 a, b;
        std::string text;
    };
    void fail(const Command& c, const std::string& why);
    // Runs a key, click or pad line; false when it is not done yet.
    bool runPress(const Command& c, double t, const Hooks& hooks);

    std::vector<Command> _commands;
    std::size_t _pc = 0;
    bool _started = false; // the current command has begun
    double _startedAt = 0;
    bool _touchHeld = false;
    bool _finished = false;
    int _exitCode = 0;
    std::string _failure;
};
