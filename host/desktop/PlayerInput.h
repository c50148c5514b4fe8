// PlayerInput — one thing the player (or a script) did, in the game's terms, on its way into the game.
#pragma once

#include "engine/base/Geometry.h"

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
    };
    Kind kind = Kind::Back;
    int id = 0;
    engine::Vec2 point;
    float value = 0;
};
