// HelperShootPathInterpolatePoint — the answer of one lookup along a shot's path.
#pragma once

#include "engine/base/Geometry.h"

struct HelperShootPathInterpolatePoint {
    // The raw point (the path's end point once past the end) and the point the bubble is drawn at.
    engine::Vec2 pointOriginal;
    engine::Vec2 pointAlign;
    // 0 while inside the path; at or past the end the path's end type; -1 for an empty path.
    int endType = -1;
    // Grid index of the bubble the path touched, -1 when none.
    int hitGridFirstBubbleIdx = -1;
};
