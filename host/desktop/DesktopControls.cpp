// DesktopControls — keys are read by their place on the keyboard where a letter names a direction (A and D
// are the same two keys on any layout); the rest by what they say.
#include "DesktopControls.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

namespace {

PlayerInput input(PlayerInput::Kind kind) {
    PlayerInput in;
    in.kind = kind;
    return in;
}

} // namespace

DesktopControls::~DesktopControls() {
    for (auto& [id, pad] : _pads) {
        SDL_GameControllerClose(pad);
    }
}

float DesktopControls::stickToRate(float travel) {
    const float t = std::clamp(travel, -1.0f, 1.0f);
    const float beyond = (std::fabs(t) - kStickDeadZone) / (1 - kStickDeadZone);
    if (beyond <= 0) {
        return 0;
    }
    return std::copysign(beyond * beyond, t);
}

float DesktopControls::getAimRate() const {
    const float keys = (static_cast<float>(_right) - static_cast<float>(_left)) * (_shift ? kFineRate : 1.0f);
    const float pad = static_cast<float>(_padRight) - static_cast<float>(_padLeft);
    return std::clamp(keys + pad + _stick, -1.0f, 1.0f);
}

void DesktopControls::updateAim(std::vector<PlayerInput>& out) {
    const float rate = getAimRate();
    if (rate == _sentRate) {
        return;
    }
    _sentRate = rate;
    PlayerInput in = input(PlayerInput::Kind::Aim);
    in.value = rate;
    out.push_back(in);
}

void DesktopControls::releaseAll(std::vector<PlayerInput>& out) {
    _left = _right = _shift = _padLeft = _padRight = false;
    _stick = 0;
    updateAim(out);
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
            _shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        }
        if (sc == SDL_SCANCODE_LEFT || sc == SDL_SCANCODE_A) {
            _left = down;
        } else if (sc == SDL_SCANCODE_RIGHT || sc == SDL_SCANCODE_D) {
            _right = down;
        }
        updateAim(out);
        if (!down || e.key.repeat) {
            return WindowCommand::None;
        }
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
            return WindowCommand::ToggleFullscreen;
        }
        if (sym == SDLK_SPACE || sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
            out.push_back(input(PlayerInput::Kind::Shoot));
        } else if (sym == SDLK_TAB) {
            out.push_back(input(PlayerInput::Kind::Swap));
        } else if (sym == SDLK_p) {
            out.push_back(input(PlayerInput::Kind::Pause));
        } else if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
            out.push_back(input(PlayerInput::Kind::Back));
        }
        return WindowCommand::None;
    }
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (_pads.count(id)) {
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
            updateAim(out);
        }
        return WindowCommand::None;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            _padLeft = down;
            updateAim(out);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            _padRight = down;
            updateAim(out);
            break;
        default:
            if (!down) {
                break;
            }
            // Face buttons: shoot, swap, pause and back.
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
                out.push_back(input(PlayerInput::Kind::Shoot));
            } else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_X) {
                out.push_back(input(PlayerInput::Kind::Swap));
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
            _stick = stickToRate(static_cast<float>(e.caxis.value) / 32767.0f);
            updateAim(out);
        }
        return WindowCommand::None;
    default:
        return WindowCommand::None;
    }
}
