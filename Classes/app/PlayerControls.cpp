// PlayerControls — held aim, menu steps and commands from keys and pads.
#include "app/PlayerControls.h"

#include <algorithm>
#include <cmath>

namespace {

// Fields not set by the caller keep their defaults (id 0, value 0), which is all that Press, Swap,
// Pause, Items and Back carry.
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

// A menu step or page turn, for the controls that make one.
std::optional<PlayerInput> stepOf(PlayerControls::Control c) {
    using Control = PlayerControls::Control;
    switch (c) {
    case Control::Left:
        return navigate(kNavLeft);
    case Control::Right:
        return navigate(kNavRight);
    case Control::Up:
        return navigate(kNavUp);
    case Control::Down:
        return navigate(kNavDown);
    case Control::PageBack:
        return page(-1);
    case Control::PageOn:
        return page(1);
    default:
        return std::nullopt;
    }
}

// A command, for the controls that give one.
std::optional<PlayerInput> commandOf(PlayerControls::Control c) {
    using Control = PlayerControls::Control;
    switch (c) {
    case Control::Press:
        return input(PlayerInput::Kind::Press);
    case Control::Swap:
        return input(PlayerInput::Kind::Swap);
    case Control::Pause:
        return input(PlayerInput::Kind::Pause);
    case Control::Items:
        return input(PlayerInput::Kind::Items);
    case Control::Back:
        return input(PlayerInput::Kind::Back);
    case Control::VolumeUp:
    case Control::VolumeDown:
    case Control::Mute: {
        PlayerInput in = input(PlayerInput::Kind::Volume);
        in.value = c == Control::VolumeUp ? 1.f : c == Control::VolumeDown ? -1.f : 0.f;
        return in;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// The travel beyond the dead zone is stretched back to 0..1 before squaring, so the rate grows
// from 0 at the edge instead of jumping. Travel 0.625 gives (0.625 - 0.25) / 0.75 = 0.5, squared
// 0.25; -0.625 gives -0.25, and full travel still gives 1.
float PlayerControls::stickToRate(float travel) {
    const float t = std::clamp(travel, -1.0f, 1.0f);
    const float beyond = (std::fabs(t) - kStickDeadZone) / (1 - kStickDeadZone);
    if (beyond <= 0) {
        return 0;
    }
    // Squaring loses the direction, so the sign is taken from the travel again.
    return std::copysign(beyond * beyond, t);
}

// Opposite directions cancel out, and Shift slows the keys alone: Right with Shift (0.2) against
// d-pad left (-1) gives -0.8. The clamp keeps a key and a stick pushed the same way from exceeding
// full speed.
float PlayerControls::getAimRate() const {
    const float keys = (static_cast<float>(_right) - static_cast<float>(_left)) * (_shift ? kFineRate : 1.0f);
    const float pad = static_cast<float>(_padRight) - static_cast<float>(_padLeft);
    return std::clamp(keys + pad + _stick, -1.0f, 1.0f);
}

// Sends the summed rate only when it differs from the last one sent, so a second control that
// leaves the sum at full speed adds no input.
void PlayerControls::updateAim(std::vector<PlayerInput>& out) {
    const float rate = getAimRate();
    if (rate == _sentRate) {
        return;
    }
    _sentRate = rate;
    PlayerInput in = input(PlayerInput::Kind::Aim);
    in.value = rate;
    out.push_back(in);
}

void PlayerControls::releaseAll(std::vector<PlayerInput>& out) {
    _left = _right = _shift = _padLeft = _padRight = false;
    _stick = 0;
    _stickNavX = _stickNavY = 0;
    updateAim(out);
}

// The keyboard's held keys stay as they are, so the aim falls back to their rate and not
// necessarily to 0.
void PlayerControls::padGone(std::vector<PlayerInput>& out) {
    _padLeft = _padRight = false;
    _stick = 0;
    _stickNavX = _stickNavY = 0;
    updateAim(out);
}

// Between the two thresholds `dir` keeps its value, so a stick trembling near the push point steps
// once. Travel 0.65 steps, 0.5 and 0.65 again do nothing, 0.3 rearms it.
void PlayerControls::stickNavigate(float travel, int& dir, int negative, int positive,
                                   std::vector<PlayerInput>& out) {
    if (std::fabs(travel) < kStickNavigateRelease) {
        dir = 0;
        return;
    }
    const int now = travel < 0 ? -1 : 1;
    // A swing straight from one side to the other differs from `dir`, so it steps without a stop
    // at the centre.
    if (std::fabs(travel) >= kStickNavigatePush && now != dir) {
        dir = now;
        out.push_back(navigate(now < 0 ? negative : positive));
    }
}

void PlayerControls::key(std::optional<Control> byPlace, std::optional<Control> byName, bool down,
                         bool repeat, bool fine, std::vector<PlayerInput>& out) {
    // Taken from every event, before the aim is summed, so pressing Shift while an arrow is held
    // changes the rate at once.
    _shift = fine;
    if (byPlace == Control::Left) {
        _left = down;
    } else if (byPlace == Control::Right) {
        _right = down;
    }
    // Must come before the return below, or a released key would go on aiming.
    updateAim(out);
    if (!down) {
        return;
    }
    // Menus: a held direction key walks on, as it does in any list.
    if (std::optional<PlayerInput> step = byPlace ? stepOf(*byPlace) : std::nullopt) {
        out.push_back(*step);
    }
    if (repeat) {
        return;
    }
    if (std::optional<PlayerInput> command = byName ? commandOf(*byName) : std::nullopt) {
        out.push_back(*command);
    }
}

void PlayerControls::padButton(Control control, bool down, std::vector<PlayerInput>& out) {
    if (control == Control::Left || control == Control::Right) {
        (control == Control::Left ? _padLeft : _padRight) = down;
        updateAim(out);
    }
    if (!down) {
        return;
    }
    // The d-pad and the shoulders find their way round menus; the face buttons shoot (or press), swap,
    // open the items, pause and go back.
    if (std::optional<PlayerInput> step = stepOf(control)) {
        out.push_back(*step);
    } else if (std::optional<PlayerInput> command = commandOf(control)) {
        out.push_back(*command);
    }
}

// Menu steps use the raw travel, since their thresholds are measured on it: a travel of 0.6 is an
// aim rate of only about 0.22.
void PlayerControls::stickAcross(float travel, std::vector<PlayerInput>& out) {
    _stick = stickToRate(travel);
    updateAim(out);
    stickNavigate(travel, _stickNavX, kNavLeft, kNavRight, out);
}

void PlayerControls::stickDown(float travel, std::vector<PlayerInput>& out) {
    stickNavigate(travel, _stickNavY, kNavUp, kNavDown, out);
}
