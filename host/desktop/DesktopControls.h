// DesktopControls — SDL's keyboard and game controllers named in the game's terms (which keys and buttons
// aim, shoot, swap, pause, go back and find their way round menus), and the pads plugged in and out while
// the game runs. What they then do is the game's own (PlayerControls).
#pragma once

#include "app/PlayerControls.h"
#include "app/PlayerInput.h"

#include <SDL.h>

#include <map>
#include <vector>

class DesktopControls {
public:
    // What an event asks of the window itself rather than of the game.
    enum class WindowCommand { None, ToggleFullscreen };

    static constexpr float kFineRate = PlayerControls::kFineRate;
    static constexpr float kStickDeadZone = PlayerControls::kStickDeadZone;

    DesktopControls() = default;
    ~DesktopControls();
    DesktopControls(const DesktopControls&) = delete;
    DesktopControls& operator=(const DesktopControls&) = delete;

    // Turns one key, controller or pad hot-plug event into the inputs it means (appended to `out`).
    WindowCommand handle(const SDL_Event& e, std::vector<PlayerInput>& out);
    // Lets go of everything held (the window lost focus and will not hear the releases).
    void releaseAll(std::vector<PlayerInput>& out) { _controls.releaseAll(out); }
    // The aim rate the held controls add up to now.
    float getAimRate() const { return _controls.getAimRate(); }
    std::size_t getPadCount() const { return _pads.size(); }

    static float stickToRate(float travel) { return PlayerControls::stickToRate(travel); }

private:
    PlayerControls _controls;
    std::map<SDL_JoystickID, SDL_GameController*> _pads;
};
