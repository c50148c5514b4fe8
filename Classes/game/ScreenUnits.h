// ScreenUnits — the two lengths the game screen lays itself out in: W, the adapted screen width every place
// on it is a fraction of, and H, the screen's height.
#pragma once

#include "app/Utils.h"

namespace screenunits {
inline float W() {
    return Utils::getScreenAdaptSize();
}
inline float H() {
    return Utils::getScreenBounds().size.height;
}
} // namespace screenunits
