// ScreenRatio — the four screen-ratio profiles and their design sizes.
#pragma once

enum {
    KScreenRatioProfile3v4 = 0,
    KScreenRatioProfile2v3 = 1,
    KScreenRatioProfile10v16 = 2,
    KScreenRatioProfile10v17 = 3,
};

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
