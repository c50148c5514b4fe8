// DesktopControls — keys are read by their place on the keyboard where a letter names a direction (A and D
// are the same two keys on any layout); the rest by what they say.
#include "DesktopControls.h"

#include "engine/base/Log.h"

#include <optional>

namespace {

using Control = PlayerControls::Control;

// Looked up by scancode, so a French keyboard still steers with the keys where W, A, S and D sit
// on an American one. handle() asks this table and keyByName about the same event and passes both
// answers on separately.
std::optional<Control> keyByPlace(SDL_Scancode sc) {
    switch (sc) {
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A:
        return Control::Left;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D:
        return Control::Right;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_W:
        return Control::Up;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_S:
        return Control::Down;
    case SDL_SCANCODE_PAGEUP:
        return Control::PageBack;
    case SDL_SCANCODE_PAGEDOWN:
        return Control::PageOn;
    default:
        return std::nullopt;
    }
}

// Looked up by keycode, which follows the player's layout: P is whichever key types a p. Enter is
// listed here although Alt+Enter belongs to the window, so handle() has to leave this lookup out
// for that chord.
std::optional<Control> keyByName(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_SPACE:
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Control::Press;
    case SDLK_TAB:
        return Control::Swap;
    case SDLK_p:
        return Control::Pause;
    case SDLK_i:
        return Control::Items;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return Control::Back;
    case SDLK_VOLUMEUP:
        return Control::VolumeUp;
    case SDLK_VOLUMEDOWN:
        return Control::VolumeDown;
    case SDLK_MUTE:
    case SDLK_AUDIOMUTE:
        return Control::Mute;
    default:
        return std::nullopt;
    }
}

// A button without a case gives nullopt, and handle() then drops both its press and its release.
std::optional<Control> padButton(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return Control::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return Control::Right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return Control::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return Control::Down;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return Control::PageBack;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return Control::PageOn;
    case SDL_CONTROLLER_BUTTON_A:
        return Control::Press;
    case SDL_CONTROLLER_BUTTON_X:
        return Control::Swap;
    case SDL_CONTROLLER_BUTTON_Y:
        return Control::Items;
    case SDL_CONTROLLER_BUTTON_START:
        return Control::Pause;
    case SDL_CONTROLLER_BUTTON_B:
        return Control::Back;
    default:
        return std::nullopt;
    }
}

} // namespace

// The map owns one open handle for each pad, so this must run while SDL's controller subsystem is
// still up.
DesktopControls::~DesktopControls() {
    for (auto& [id, pad] : _pads) {
        SDL_GameControllerClose(pad);
    }
}

// Game inputs go into `out`, while the return value carries only what the window must do. An event
// of another type leaves both `out` and the held controls as they were.
DesktopControls::WindowCommand DesktopControls::handle(const SDL_Event& e, std::vector<PlayerInput>& out) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        const bool repeat = e.key.repeat != 0;
        const SDL_Scancode sc = e.key.keysym.scancode;
        const SDL_Keycode sym = e.key.keysym.sym;
        // Shift's own event answers from its direction: true on the press, false on the release.
        // Every other key takes the state from the modifier mask sent along with it.
        const bool shift = (sc == SDL_SCANCODE_LSHIFT || sc == SDL_SCANCODE_RSHIFT)
                               ? down
                               : (e.key.keysym.mod & KMOD_SHIFT) != 0;
        // F11 and Alt+Enter are the window's: they press nothing in the game.
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        const bool fullscreen = sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER));
        _controls.key(keyByPlace(sc), fullscreen ? std::nullopt : keyByName(sym), down, repeat, shift, out);
        // Only the first press toggles. If repeats counted, holding F11 would flip the window back
        // and forth, and if the release counted, it would undo the press.
        return down && !repeat && fullscreen ? WindowCommand::ToggleFullscreen : WindowCommand::None;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // In this event `which` is a device index, good only for opening the pad; in the removal
        // event it is the instance id. The map is therefore keyed by instance id, or a removed pad
        // could not be found again.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (_pads.count(id)) {
                // SDL counts the opens of a pad and returns the same handle for a second one, so
                // this close takes back just the extra open.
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
            // Called for each open pad that leaves, even while others stay connected. A pad that
            // could not be opened is not in the map and never gets here.
            _controls.padGone(out);
        }
        return WindowCommand::None;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        // The event's pad id is not looked at, so all connected pads steer the same player.
        if (std::optional<Control> c = padButton(e.cbutton.button)) {
            _controls.padButton(*c, e.type == SDL_CONTROLLERBUTTONDOWN, out);
        }
        return WindowCommand::None;
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
            // SDL's range is -32768 to 32767, so full right gives exactly 1, 16384 gives about 0.5
            // and full left lands a hair below -1. No dead zone is applied at this point; the raw
            // travel is passed on.
            _controls.stickAcross(static_cast<float>(e.caxis.value) / 32767.0f, out);
        } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
            // SDL counts the stick's Y downwards.
            _controls.stickDown(static_cast<float>(e.caxis.value) / 32767.0f, out);
        }
        return WindowCommand::None;
    default:
        return WindowCommand::None;
    }
}
