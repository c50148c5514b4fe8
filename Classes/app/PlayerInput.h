// PlayerInput — one thing the player (or a script) did, in the game's terms, on its way into the game.
#pragma once

#include "engine/base/Geometry.h"

#include <iterator>
#include <utility>

struct PlayerInput {
    enum class Kind {
        TouchBegan, // a finger or the mouse, at `point` in design units, finger `id`
        TouchMoved,
        TouchEnded,
        TouchesCancelled, // every finger lifts without acting (focus or window gone)
        Back,             // the back key
        Aim,              // held keys or the stick: `value` -1 full left .. 1 full right, 0 let go
        Shoot,
        Swap,
        Pause,
        FocusLost,  // the window stopped being the one the player uses
        Background, // minimised or hidden
        Foreground, // shown again
        Navigate,   // a direction key, d-pad or stick push: `id` 0 left, 1 right, 2 up, 3 down
        Press,      // Enter, Space or A: shoots in play, else presses the focused button
        Page,       // Page Up/Down or a shoulder button: `value` -1 back, 1 on
        Items,      // I or Y: opens the power item fan in a level (or shuts it)
        Volume,     // a keyboard's volume keys: `value` 1 up, -1 down, 0 mute (or sound again)
        // (a new kind goes last, and into kPlayerInputNames below)
    };
    Kind kind = Kind::Back;
    int id = 0;
    engine::Vec2 point;
    float value = 0;
};

// Each kind's name in a replay file: one list, so that what the game records is always what it can read back.
inline constexpr std::pair<PlayerInput::Kind, const char*> kPlayerInputNames[] = {
    {PlayerInput::Kind::TouchBegan, "touchBegan"},
    {PlayerInput::Kind::TouchMoved, "touchMoved"},
    {PlayerInput::Kind::TouchEnded, "touchEnded"},
    {PlayerInput::Kind::TouchesCancelled, "touchesCancelled"},
    {PlayerInput::Kind::Back, "back"},
    {PlayerInput::Kind::Aim, "aim"},
    {PlayerInput::Kind::Shoot, "shoot"},
    {PlayerInput::Kind::Swap, "swap"},
    {PlayerInput::Kind::Pause, "pause"},
    {PlayerInput::Kind::FocusLost, "focusLost"},
    {PlayerInput::Kind::Background, "background"},
    {PlayerInput::Kind::Foreground, "foreground"},
    {PlayerInput::Kind::Navigate, "navigate"},
    {PlayerInput::Kind::Press, "press"},
    {PlayerInput::Kind::Page, "page"},
    {PlayerInput::Kind::Items, "items"},
    {PlayerInput::Kind::Volume, "volume"},
};
static_assert(std::size(kPlayerInputNames) == static_cast<std::size_t>(PlayerInput::Kind::Volume) + 1,
              "every kind of input needs its name, or a replay of it could not be read back");
