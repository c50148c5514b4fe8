/*
 * Turns the elapsed share of a run into the share of the way from start to end. interpolate()
 * handles both ends, picks the curve and calls it with start 0 and change 1; the channels scale
 * the result by their own distance. Some curves leave the range 0 to 1 on the way.
 */
#include "anim/EaseMotionEffect.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kDefaultBackOvershoot = 1.70158;
constexpr float kDefaultElasticPeriod = 0.5f;
} // namespace

float EaseMotionEffect::interpolate(float t, int type, const float* param) {
    if (t <= 0) {
        return 0;
    }
    // This also holds for PingPong, whose curve would return to 0, so the channels put their value
    // back on the start themselves.
    if (t >= 1) {
        return 1;
    }
    const float p = param ? *param : 0.0f;
    switch (type) {
    case Linear:
        return t;
    case Bilinear:
        return easeBilinear(t, 0, 1, p);
    case OutElastic:
        return easeOutElastic(t, 0, 1, 1, p > 0 ? p : kDefaultElasticPeriod);
    case OutBounce:
        return easeOutBounce(t, 0, 1);
    case OutBack:
        return easeOutBack(t, 0, 1, p);
    case PingPong:
        // Shares of 0.25, 0.5 and 0.75 give 0.5, 1 and 0.5.
        return t <= 0.5f ? 2 * t : 1 - 2 * (t - 0.5f);
    case InBack:
        return easeInBack(t, 0, 1, p);
    default:
        // Chase is worked out by the move channel itself; anything else holds the start value.
        return 0;
    }
}

// `v` blends t with its square: 1 is linear, 0 starts slowly, and 2 starts fast, giving 0.75 at t
// = 0.5. Start and change are not used.
float EaseMotionEffect::easeBilinear(float t, float, float, float v) {
    const double td = t, vd = v;
    return static_cast<float>(vd * td + (1 - vd) * td * td);
}

float EaseMotionEffect::easeOutElastic(float t, float b, float c, float amplitude, float period) {
    if (t <= 0) {
        return b;
    }
    if (t >= 1) {
        return b + c;
    }
    const float p = period == 0 ? 0.3f : period;
    float a = amplitude;
    if (c < 0) {
        a = -a;
    } else if (c == 0) {
        a = 0;
    }
    const float u = t - 1;
    // The swing shrinks along a quarter circle so that it is gone exactly at t = 1.
    const float envelope = 1 - std::sqrt(1 - u * u);
    // The quarter-period shift makes the sine -1 at t = 0, which cancels `c` and starts the curve
    // on `b` when the amplitude is 1.
    const double angle = 2 * std::numbers::pi * (static_cast<double>(t) - p / 4.0) / p;
    return b + c + a * envelope * static_cast<float>(std::sin(angle));
}

float EaseMotionEffect::easeOutBounce(float t, float b, float c) {
    if (t <= 0) {
        return b;
    }
    if (t >= 1) {
        return b + c;
    }
    // Four arcs of one parabola, meeting at full height; the later ones dip to 0.75, 0.9375 and
    // 0.984375.
    if (t < 1 / 2.75f) {
        return c * (7.5625f * t * t) + b;
    }
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return c * (7.5625f * t * t + 0.75f) + b;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return c * (7.5625f * t * t + 0.9375f) + b;
    }
    t -= 2.625f / 2.75f;
    return c * (7.5625f * t * t + 0.984375f) + b;
}

float EaseMotionEffect::easeOutBack(float t, float b, float c, float s) {
    if (t <= 0) {
        return b;
    }
    if (t >= 1) {
        return b + c;
    }
    // A larger `s` overshoots further; with the default, t = 0.5 is already at about 1.088.
    const double sd = s <= 0 ? kDefaultBackOvershoot : s;
    const double u = static_cast<double>(t) - 1;
    return static_cast<float>(c * (u * u * ((sd + 1) * u + sd) + 1) + b);
}

float EaseMotionEffect::easeInBack(float t, float b, float c, float s) {
    if (t <= 0) {
        return b;
    }
    if (t >= 1) {
        return b + c;
    }
    // Mirror of easeOutBack(): it first pulls back, to about -0.088 at t = 0.5 with the default.
    const double sd = s <= 0 ? kDefaultBackOvershoot : s;
    const double td = t;
    return static_cast<float>(c * td * td * ((sd + 1) * td - sd) + b);
}
