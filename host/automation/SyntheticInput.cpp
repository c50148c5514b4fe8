// SyntheticInput — events go into SDL's queue (keys, mouse) or come out of SDL's own joystick code (the
// virtual controller), so the host reads them exactly where it reads real ones.
#include "SyntheticInput.h"

#include <algorithm>
#include <cmath>

namespace {

// Left and right keys keep separate bits, so letting go of one Shift leaves the other held;
// KMOD_NONE, which is zero, marks a key that is no modifier.
Uint16 modifierOf(SDL_Scancode sc) {
    switch (sc) {
    case SDL_SCANCODE_LSHIFT:
        return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
        return KMOD_RSHIFT;
    case SDL_SCANCODE_LCTRL:
        return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL:
        return KMOD_RCTRL;
    case SDL_SCANCODE_LALT:
        return KMOD_LALT;
    case SDL_SCANCODE_RALT:
        return KMOD_RALT;
    default:
        return KMOD_NONE;
    }
}

std::string push(SDL_Event& e) {
    if (SDL_PushEvent(&e) < 0) {
        return std::string("cannot send the event: ") + SDL_GetError();
    }
    return "";
}

} // namespace

// Needs no check for a controller, as a disconnect without one does nothing. DesktopApp resets
// this object before it quits SDL's subsystems, so the joystick is closed while they still run.
SyntheticInput::~SyntheticInput() {
    pad("disconnect", false, 0);
}

std::string SyntheticInput::key(const std::string& name, bool down, Uint32 windowId) {
    std::string sdlName = name;
    std::replace(sdlName.begin(), sdlName.end(), '_', ' ');
    const SDL_Scancode sc = SDL_GetScancodeFromName(sdlName.c_str());
    if (sc == SDL_SCANCODE_UNKNOWN) {
        return "unknown key '" + name + "'";
    }
    // Done before the event is built, so a modifier's own press already carries its bit and its
    // release no longer does: after Left_Shift goes down, a press of Left carries KMOD_LSHIFT
    // until Left_Shift comes up.
    if (Uint16 m = modifierOf(sc)) {
        _mods = down ? (_mods | m) : (_mods & ~m);
    }
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.key.keysym.mod = _mods;
    return push(e);
}

std::string SyntheticInput::mouse(engine::Vec2 point, bool down, Uint32 windowId) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    // Must differ from SDL_TOUCH_MOUSEID, whose button events DesktopApp::handlePointer ignores.
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    // Window points, not pixels: DesktopApp scales them when the event comes back. Halves round
    // away from zero, so 10.5 becomes 11.
    e.button.x = static_cast<Sint32>(std::lround(point.x));
    e.button.y = static_cast<Sint32>(std::lround(point.y));
    return push(e);
}

std::string SyntheticInput::pad(const std::string& control, bool down, float value) {
    if (control == "connect") {
        if (_pad) {
            return "a virtual game controller is already connected";
        }
        // Headless runs start without the controller subsystem, to start quicker.
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            return std::string("no game controllers here: ") + SDL_GetError();
        }
        // Sized by SDL's own enum limits, so each controller axis or button value serves directly
        // as an index on the virtual joystick.
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        _pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        if (!_pad) {
            // The error text is copied before the detach below, which could replace it.
            std::string why = std::string("cannot connect a virtual game controller: ") + SDL_GetError();
            if (index >= 0) {
                SDL_JoystickDetachVirtual(index);
            }
            return why;
        }
        return "";
    }
    if (!_pad) {
        return control == "disconnect" ? "" : "no game controller is connected (pad connect)";
    }
    if (control == "disconnect") {
        // The host's controller goes with the device; the index is found again, as others may have come.
        const SDL_JoystickID id = SDL_JoystickInstanceID(_pad);
        // The instance id had to be read first, as the pointer is no good after this. Detaching
        // takes a device index, hence the search by id.
        SDL_JoystickClose(_pad);
        _pad = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
        return "";
    }
    if (control.rfind("axis ", 0) == 0) {
        const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(control.substr(5).c_str());
        if (axis == SDL_CONTROLLER_AXIS_INVALID) {
            return "unknown controller axis '" + control.substr(5) + "'";
        }
        // Clamping first keeps the result within Sint16: 0.5 gives 16384, and -3 counts as -1 and
        // gives -32767. `down` plays no part for an axis, nor `value` for a button.
        const auto raw = static_cast<Sint16>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
        if (SDL_JoystickSetVirtualAxis(_pad, axis, raw) != 0) {
            return std::string("cannot move the axis: ") + SDL_GetError();
        }
        return "";
    }
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(control.c_str());
    if (button == SDL_CONTROLLER_BUTTON_INVALID) {
        return "unknown controller button '" + control + "'";
    }
    // This only stores the state; SDL turns it into events at its next joystick update, which
    // polling for events normally runs.
    if (SDL_JoystickSetVirtualButton(_pad, button, down ? SDL_PRESSED : SDL_RELEASED) != 0) {
        return std::string("cannot press the button: ") + SDL_GetError();
    }
    return "";
}
