// DesktopControls — the keyboard and game controllers in the game's terms: which keys and buttons aim,
// shoot, swap, pause, go back and find their way round menus, and the pads plugged in and out while the
// game runs.
#pragma once

#include "app/PlayerInput.h"

#include <SDL.h>

#include <map>
#include <vector>

class DesktopControls {
public:
    // What an event asks of the window itself rather than of the game.
    enum class WindowCommand { None, ToggleFullscreen };

    // Held keys (Shift) aim at this fraction of full speed, for the last degree of a hard shot.
    static constexpr float kFineRate = 0.2f;
    // Stick travel ignored round the centre, so a resting stick does not creep.
    static constexpr float kStickDeadZone = 0.25f;
    // A stick pushed this far moves the menu focus once; it must come back inside the release travel
    // before it moves it again.
    static constexpr float kStickNavigatePush = 0.6f;
    static constexpr float kStickNavigateRelease = 0.35f;

    DesktopControls() = default;
    ~DesktopControls();
    DesktopControls(const DesktopControls&) = delete;
    DesktopControls& operator=(const DesktopControls&) = delete;

    // Turns one key, controller or pad hot-plug event into the inputs it means (appended to `out`).
    WindowCommand handle(const SDL_Event& e, std::vector<PlayerInput>& out);
    // Lets go of everything held (the window lost focus and will not hear the releases).
    void releaseAll(std::vector<PlayerInput>& out);
    // The aim rate the held controls add up to now.
    float getAimRate() const;
    std::size_t getPadCount() const { return _pads.size(); }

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
    std::map<SDL_JoystickID, SDL_GameController*> _pads;
};
