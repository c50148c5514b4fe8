// PlayerControls — the keyboard and game controllers in the game's terms, whatever host reads them: held
// keys, the d-pad and the stick add up to one aim rate, and direction keys, shoulders and face buttons
// become menu steps, presses and the game's commands. A host names each of its keys and buttons as a
// Control and hands the events over; the inputs come out in the order the game must see them.
#pragma once

#include "app/PlayerInput.h"

#include <optional>
#include <vector>

class PlayerControls {
public:
    // What a key or button stands for.
    enum class Control {
        Left,     // aims left in play, steps left in menus
        Right,    // aims right in play, steps right in menus
        Up,       // steps up in menus
        Down,     // steps down in menus
        PageBack, // turns a page back
        PageOn,   // turns a page on
        Press,    // shoots in play, else presses the focused button
        Swap,
        Pause,
        Items,
        Back,
        VolumeUp, // the game's music and effects a step louder
        VolumeDown,
        Mute, // all sound off, or on again
    };

    // Held keys (Shift) aim at this fraction of full speed, for the last degree of a hard shot.
    static constexpr float kFineRate = 0.2f;
    // Stick travel ignored round the centre, so a resting stick does not creep.
    static constexpr float kStickDeadZone = 0.25f;
    // A stick pushed this far moves the menu focus once; it must come back inside the release travel
    // before it moves it again.
    static constexpr float kStickNavigatePush = 0.6f;
    static constexpr float kStickNavigateRelease = 0.35f;

    // A key went down or up. Keys that give a direction or turn a page are read by their place on the
    // keyboard (A and D are the same two keys on any layout), the rest by what they say, so a host names
    // both: `byPlace` (Left, Right, Up, Down, PageBack, PageOn) and `byName` (Press, Swap, Pause, Items,
    // Back, VolumeUp, VolumeDown, Mute), either none for a key of no use to the game, which still tells
    // whether Shift is held. `repeat` is the system's repeat of a key held down, which walks on through menus
    // but presses nothing again; `fine` whether Shift is held now.
    void key(std::optional<Control> byPlace, std::optional<Control> byName, bool down, bool repeat, bool fine,
             std::vector<PlayerInput>& out);
    // A controller button went down or up.
    void padButton(Control control, bool down, std::vector<PlayerInput>& out);
    // The left stick moved to `travel` (-1..1) across (right positive) or down (down positive).
    void stickAcross(float travel, std::vector<PlayerInput>& out);
    void stickDown(float travel, std::vector<PlayerInput>& out);
    // A controller went away: whatever it held is let go with it.
    void padGone(std::vector<PlayerInput>& out);
    // Lets go of everything held (the host's window lost focus and will not hear the releases).
    void releaseAll(std::vector<PlayerInput>& out);
    // The aim rate the held controls add up to now.
    float getAimRate() const;

    // The stick's travel (-1..1) as an aim rate: nothing inside the dead zone, then growing with the
    // square of the travel so that small pushes aim finely.
    static float stickToRate(float travel);

private:
    void updateAim(std::vector<PlayerInput>& out);
    // One stick axis as menu steps: `dir` is -1, 0 or 1 as it was pushed last.
    static void stickNavigate(float travel, int& dir, int negative, int positive,
                              std::vector<PlayerInput>& out);

    bool _left = false, _right = false, _shift = false;
    bool _padLeft = false, _padRight = false;
    float _stick = 0;
    int _stickNavX = 0, _stickNavY = 0;
    float _sentRate = 0;
};
