// DesktopControls — keys are read by their place on the keyboard where a letter names a direction (A and D
// are the same two keys on any layout); the rest by what they say.
#include "DesktopControls.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

namespace {

// Translates SDL keyboard and controller events into PlayerInput values appended to the caller's
// list. Controls that are held only change stored state, from which getAimRate sums a single rate
// and updateAim sends it when it differs from the last one sent; presses are appended as separate
// inputs. One event can do both: the left arrow changes the aim and also steps through a menu, and
// the receiver takes what it needs. All pads write to the same d-pad flags and stick value.
PlayerInput input(PlayerInput::Kind kind) {
    PlayerInput in;
    in.kind = kind;
    return in;
}

// Directions as PlayerInput::Kind::Navigate counts them.
enum { kNavLeft = 0, kNavRight = 1, kNavUp = 2, kNavDown = 3 };

PlayerInput navigate(int dir) {
    PlayerInput in = input(PlayerInput::Kind::Navigate);
    in.id = dir;
    return in;
}

PlayerInput page(float step) {
    PlayerInput in = input(PlayerInput::Kind::Page);
    in.value = step;
    return in;
}

} // namespace

// The map owns every controller opened in handle. A copy of this object would close the same
// handles a second time, which is why copying is deleted.
DesktopControls::~DesktopControls() {
    for (auto& [id, pad] : _pads) {
        SDL_GameControllerClose(pad);
    }
}

float DesktopControls::stickToRate(float travel) {
    const float t = std::clamp(travel, -1.0f, 1.0f);
    // Measured from the edge of the dead zone rather than from the centre, so the rate starts at 0
    // there instead of jumping.
    const float beyond = (std::fabs(t) - kStickDeadZone) / (1 - kStickDeadZone);
    if (beyond <= 0) {
        return 0;
    }
    // Squaring loses the direction, so the sign is taken from the travel again.
    return std::copysign(beyond * beyond, t);
}

// Opposite directions cancel out, and Shift slows the keys but not the pad. Shift with the right
// key and a stick rate of 0.25 gives 0.2 + 0.25 = 0.45; without Shift the sum 1.25 is cut to 1.
float DesktopControls::getAimRate() const {
    const float keys = (static_cast<float>(_right) - static_cast<float>(_left)) * (_shift ? kFineRate : 1.0f);
    const float pad = static_cast<float>(_padRight) - static_cast<float>(_padLeft);
    return std::clamp(keys + pad + _stick, -1.0f, 1.0f);
}

void DesktopControls::updateAim(std::vector<PlayerInput>& out) {
    const float rate = getAimRate();
    // An exact comparison is enough, because unchanged controls add up to the identical number.
    // Key repeats therefore send no further aim inputs.
    if (rate == _sentRate) {
        return;
    }
    _sentRate = rate;
    PlayerInput in = input(PlayerInput::Kind::Aim);
    in.value = rate;
    out.push_back(in);
}

// The state is cleared first, so that updateAim computes 0 and sends it if the game still has
// another rate. The pads stay open.
void DesktopControls::releaseAll(std::vector<PlayerInput>& out) {
    _left = _right = _shift = _padLeft = _padRight = false;
    _stick = 0;
    _stickNavX = _stickNavY = 0;
    updateAim(out);
}

// Two thresholds keep a trembling stick from stepping repeatedly. A push to 0.7 steps once; easing
// to 0.5 and pushing to 0.7 again does nothing, as dir is still 1; only a travel below 0.35 resets
// it. A jump straight from 0.7 to -0.7 does step, because the direction differs.
void DesktopControls::stickNavigate(float travel, int& dir, int negative, int positive,
                                    std::vector<PlayerInput>& out) {
    if (std::fabs(travel) < kStickNavigateRelease) {
        dir = 0;
        return;
    }
    const int now = travel < 0 ? -1 : 1;
    if (std::fabs(travel) >= kStickNavigatePush && now != dir) {
        dir = now;
        out.push_back(navigate(now < 0 ? negative : positive));
    }
}

DesktopControls::WindowCommand DesktopControls::handle(const SDL_Event& e, std::vector<PlayerInput>& out) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        const SDL_Scancode sc = e.key.keysym.scancode;
        const SDL_Keycode sym = e.key.keysym.sym;
        if (sc == SDL_SCANCODE_LSHIFT || sc == SDL_SCANCODE_RSHIFT) {
            _shift = down;
        } else {
            // Every other key event takes Shift from its modifier bits, which corrects the flag if
            // a Shift event was missed.
            _shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        }
        if (sc == SDL_SCANCODE_LEFT || sc == SDL_SCANCODE_A) {
            _left = down;
        } else if (sc == SDL_SCANCODE_RIGHT || sc == SDL_SCANCODE_D) {
            _right = down;
        }
        // Runs before the return for releases, since letting go of a key must change the aim too.
        // It runs for any key because the Shift state may have changed above.
        updateAim(out);
        if (!down) {
            return WindowCommand::None;
        }
        // Menus: a held direction key walks on, as it does in any list.
        if (sc == SDL_SCANCODE_LEFT || sc == SDL_SCANCODE_A) {
            out.push_back(navigate(kNavLeft));
        } else if (sc == SDL_SCANCODE_RIGHT || sc == SDL_SCANCODE_D) {
            out.push_back(navigate(kNavRight));
        } else if (sc == SDL_SCANCODE_UP || sc == SDL_SCANCODE_W) {
            out.push_back(navigate(kNavUp));
        } else if (sc == SDL_SCANCODE_DOWN || sc == SDL_SCANCODE_S) {
            out.push_back(navigate(kNavDown));
        } else if (sc == SDL_SCANCODE_PAGEUP || sc == SDL_SCANCODE_PAGEDOWN) {
            out.push_back(page(sc == SDL_SCANCODE_PAGEUP ? -1.0f : 1.0f));
        }
        // Repeats end here: holding a direction key keeps moving the focus, while the actions
        // below happen once per press.
        if (e.key.repeat) {
            return WindowCommand::None;
        }
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        // Tested before the plain Return key, so that Alt+Return switches the window without also
        // sending a Press to the game.
        if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
            return WindowCommand::ToggleFullscreen;
        }
        if (sym == SDLK_SPACE || sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
            out.push_back(input(PlayerInput::Kind::Press));
        } else if (sym == SDLK_TAB) {
            out.push_back(input(PlayerInput::Kind::Swap));
        } else if (sym == SDLK_p) {
            out.push_back(input(PlayerInput::Kind::Pause));
        } else if (sym == SDLK_i) {
            out.push_back(input(PlayerInput::Kind::Items));
        } else if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
            out.push_back(input(PlayerInput::Kind::Back));
        }
        return WindowCommand::None;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // For this event `which` is a device index, while the removal event carries an instance
        // id. The map is keyed by instance id so that the removal can find its pad.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (_pads.count(id)) {
                // SDL counts the opens of a controller, so this gives back only the extra one and
                // the stored handle stays valid.
                SDL_GameControllerClose(pad); // announced twice: keep the one already open
            } else {
                _pads[id] = pad;
                ELOG("game controller connected: %s", SDL_GameControllerName(pad));
            }
        } else {
            ELOG_WARN("cannot use the game controller: %s", SDL_GetError());
        }
        return WindowCommand::None;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = _pads.find(e.cdevice.which); it != _pads.end()) {
            SDL_GameControllerClose(it->second);
            _pads.erase(it);
            ELOG("game controller disconnected");
            // Whatever that pad held is let go with it.
            _padLeft = _padRight = false;
            _stick = 0;
            _stickNavX = _stickNavY = 0;
            updateAim(out);
        }
        return WindowCommand::None;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            // The horizontal arms feed the aim on press and release, but step through menus on the
            // press alone.
            _padLeft = down;
            updateAim(out);
            if (down) {
                out.push_back(navigate(kNavLeft));
            }
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            _padRight = down;
            updateAim(out);
            if (down) {
                out.push_back(navigate(kNavRight));
            }
            break;
        default:
            if (!down) {
                break;
            }
            // Face buttons: shoot (or press), swap, items, pause and back; the d-pad's other arms and
            // the shoulders find their way round menus.
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_UP) {
                out.push_back(navigate(kNavUp));
            } else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_DOWN) {
                out.push_back(navigate(kNavDown));
            } else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER) {
                out.push_back(page(-1));
            } else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) {
                out.push_back(page(1));
            } else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
                out.push_back(input(PlayerInput::Kind::Press));
            } else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_X) {
                out.push_back(input(PlayerInput::Kind::Swap));
            } else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_Y) {
                out.push_back(input(PlayerInput::Kind::Items));
            } else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
                out.push_back(input(PlayerInput::Kind::Pause));
            } else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) {
                out.push_back(input(PlayerInput::Kind::Back));
            }
            break;
        }
        return WindowCommand::None;
    }
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
            // The axis runs from -32768 to 32767, so a full push left comes out slightly below -1;
            // stickToRate clamps that, and stickNavigate only compares against its thresholds.
            const float travel = static_cast<float>(e.caxis.value) / 32767.0f;
            _stick = stickToRate(travel);
            updateAim(out);
            stickNavigate(travel, _stickNavX, kNavLeft, kNavRight, out);
        } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
            // SDL counts the stick's Y downwards.
            stickNavigate(static_cast<float>(e.caxis.value) / 32767.0f, _stickNavY, kNavUp, kNavDown, out);
        }
        return WindowCommand::None;
    default:
        return WindowCommand::None;
    }
}
