// ScreenRatio — the four screen-ratio profiles and their design sizes.
#pragma once

enum {
    KScreenRatioProfile3v4 = 0,
    KScreenRatioProfile2v3 = 1,
    KScreenRatioProfile10v16 = 2,
    KScreenRatioProfile10v17 = 3,
};

// The widest shape the game lays itself out for is the 3:4 tablets'. Every screen sizes its art, popups
// and tiles by the width, and at 3:4 the tallest of them already fill the height: on a wider design they
// would run past the top and bottom. A wider frame (a foldable's inner screen, a landscape surface)
// shows a picture of a shape the game lays out, whole, with a quiet frame beside it.
inline constexpr float KWidestScreenAspect = 0.75f;

inline bool isWiderThanEveryLayout(float width, float height) {
    return width > KWidestScreenAspect * height;
}

struct ScreenRatioProfileInfo {
    const char* name;
    float designWidth;
    float designHeight;
};

// Name and design size of a profile (0..3); out-of-range values give the 10:17 profile.
inline ScreenRatioProfileInfo screenRatioProfileInfo(int profile) {
    static const ScreenRatioProfileInfo infos[] = {{"KScreenRatioProfile3v4", 768, 1024},
                                                   {"KScreenRatioProfile2v3", 480, 720},
                                                   {"KScreenRatioProfile10v16", 480, 800},
                                                   {"KScreenRatioProfile10v17", 480, 854}};
    return infos[(profile >= 0 && profile < 4) ? profile : 3];
}
