// SyntheticInput — keys, clicks and a game controller that scripts press, sent as real SDL events so
// that they travel the same path as the player's own hands.
#pragma once

#include "engine/base/Geometry.h"

#include <SDL.h>

#include <string>

class SyntheticInput {
public:
    SyntheticInput() = default;
    // Unplugs the virtual controller, if one is in.
    ~SyntheticInput();
    SyntheticInput(const SyntheticInput&) = delete;
    SyntheticInput& operator=(const SyntheticInput&) = delete;

    // Each returns "" when the event is on its way, or why it could not be sent.
    // A key by SDL name ("Left", "Space", "Left_Shift"; '_' stands for a space), carrying the modifiers
    // the script holds down.
    std::string key(const std::string& name, bool down, Uint32 windowId);
    // The left button at a window point.
    std::string mouse(engine::Vec2 point, bool down, Uint32 windowId);
    // "connect" plugs a virtual game controller in (hot-plug, as a player would), "disconnect" pulls it
    // out, a button name ("a", "x", "start", "dpleft") goes down or up, "axis NAME" ("axis leftx") moves
    // to `value` in -1..1.
    std::string pad(const std::string& control, bool down, float value);

private:
    Uint16 _mods = KMOD_NONE;
    SDL_Joystick* _pad = nullptr;
};
