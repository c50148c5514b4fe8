// EaseMotionEffect — the game's ease curves, shared by every animation body channel.
#pragma once

class EaseMotionEffect {
public:
    // Ease type values stored in a channel's `ease` field.
    enum {
        Linear = 0,
        Bilinear = 1,
        OutElastic = 3,
        OutBounce = 4,
        OutBack = 5,
        PingPong = 6,
        Chase = 7,
        InBack = 8,
    };

    // Progress t (0..1) through the curve of `type`; 0 for t <= 0 and 1 for t >= 1 whatever the type.
    // `param` (may be null, read as 0) is the start speed, elastic period or back overshoot.
    // Types without a curve (Chase, unknown values) stay at 0 until the end.
    static float interpolate(float t, int type, const float* param);

    // v·t + (1 − v)·t²: starts at speed v and arrives at 2 − v. b and c are not used.
    static float easeBilinear(float t, float b, float c, float v);
    // Springs past the target and settles; period p (0 means 0.3), amplitude a fading to nothing.
    static float easeOutElastic(float t, float b, float c, float amplitude, float period);
    // Drops on the target and bounces three times, each lower.
    static float easeOutBounce(float t, float b, float c);
    // Overshoots by about s/10 of the change and settles back (s <= 0 means 1.70158).
    static float easeOutBack(float t, float b, float c, float s);
    // Pulls back first, then accelerates onto the target (s <= 0 means 1.70158).
    static float easeInBack(float t, float b, float c, float s);
};
