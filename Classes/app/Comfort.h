// Comfort — what the player's comfort settings ask of the game's pictures, in one place: the game screen
// and the play field ask here, so a new kind of motion has one setting to obey.
#pragma once

namespace Comfort {

// True when the player asked for a still screen: the field does not shake and flashes do not flicker.
// Only pictures change: every rule, score and timing stays the same.
bool reduceMotion();

} // namespace Comfort
