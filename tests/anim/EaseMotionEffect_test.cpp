// Ease curves at their defining points: the ends, the bounce segments, the back overshoot, the elastic
// period default.
#include "anim/EaseMotionEffect.h"

#include <gtest/gtest.h>

namespace {

constexpr float kTol = 1e-5f;

struct CurveCase {
    int type;
    float param;
    float t;
    float expected;
};

} // namespace

TEST(EaseMotionEffect, EveryTypeStartsAtZeroAndEndsAtOne) {
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 42, -1}) {
        float param = 0.5f;
        SCOPED_TRACE(type);
        EXPECT_EQ(EaseMotionEffect::interpolate(0, type, &param), 0);
        EXPECT_EQ(EaseMotionEffect::interpolate(-0.5f, type, &param), 0);
        EXPECT_EQ(EaseMotionEffect::interpolate(1, type, &param), 1);
        EXPECT_EQ(EaseMotionEffect::interpolate(3, type, &param), 1);
        EXPECT_EQ(EaseMotionEffect::interpolate(1, type, nullptr), 1);
    }
}

TEST(EaseMotionEffect, CurvesInsideTheRange) {
    const CurveCase cases[] = {
        {0, 0, 0.3f, 0.3f},
        // Bilinear: v·t + (1 − v)·t².
        {1, 0.5f, 0.5f, 0.375f},
        {1, 2.0f, 0.5f, 0.75f},
        // Elastic with the default period 0.5 (param <= 0): 1 − (1 − √0.75)·… at its trough.
        {3, 0, 0.5f, 0.8660254f},
        {3, -2, 0.5f, 0.8660254f},
        // An explicit period of 0.3 swings the other way at the same t.
        {3, 0.3f, 0.5f, 1.0669873f},
        // Bounce: one value in each of the four segments.
        {4, 0, 0.2f, 0.3025f},
        {4, 0, 0.5f, 0.765625f},
        {4, 0, 0.8f, 0.94f},
        {4, 0, 0.95f, 0.98453125f},
        // Out-back overshoot, default s = 1.70158 for s <= 0.
        {5, 0, 0.5f, 1.0876975f},
        {5, -1, 0.5f, 1.0876975f},
        {5, 2, 0.5f, 1.125f},
        // There and back.
        {6, 0, 0.25f, 0.5f},
        {6, 0, 0.5f, 1.0f},
        {6, 0, 0.75f, 0.5f},
        // Chase is no curve, and unknown types stay on the start value.
        {7, 1, 0.5f, 0},
        {2, 1, 0.5f, 0},
        {9, 1, 0.99f, 0},
        // In-back pulls back below zero first.
        {8, 0, 0.5f, -0.0876975f},
        {8, 2, 0.5f, -0.125f},
    };
    for (const CurveCase& c : cases) {
        float param = c.param;
        SCOPED_TRACE(testing::Message() << "type " << c.type << " param " << c.param << " t " << c.t);
        EXPECT_NEAR(EaseMotionEffect::interpolate(c.t, c.type, &param), c.expected, kTol);
    }
}

TEST(EaseMotionEffect, CurvesScaleWithStartAndChange) {
    EXPECT_NEAR(EaseMotionEffect::easeOutBounce(0.5f, 10, 20), 10 + 20 * 0.765625f, 1e-4f);
    EXPECT_NEAR(EaseMotionEffect::easeOutBack(0.5f, 10, 20, 0), 10 + 20 * 1.0876975f, 1e-4f);
    EXPECT_NEAR(EaseMotionEffect::easeInBack(0.5f, 10, 20, 0), 10 - 20 * 0.0876975f, 1e-4f);
    EXPECT_FLOAT_EQ(EaseMotionEffect::easeOutBack(1, 10, 20, 0), 30);
    EXPECT_FLOAT_EQ(EaseMotionEffect::easeInBack(0, 10, 20, 0), 10);
    // Bilinear ignores b and c: it is a progress curve only.
    EXPECT_NEAR(EaseMotionEffect::easeBilinear(0.5f, 10, 20, 0.5f), 0.375f, kTol);
}

TEST(EaseMotionEffect, ElasticAmplitudeFollowsTheChange) {
    // Period 0 means 0.3.
    EXPECT_NEAR(EaseMotionEffect::easeOutElastic(0.5f, 0, 1, 1, 0), 1.0669873f, kTol);
    // A falling change mirrors the swing; no change means no swing.
    EXPECT_NEAR(EaseMotionEffect::easeOutElastic(0.5f, 0, -1, 1, 0.5f), -0.8660254f, kTol);
    EXPECT_FLOAT_EQ(EaseMotionEffect::easeOutElastic(0.5f, 3, 0, 1, 0.5f), 3);
    EXPECT_FLOAT_EQ(EaseMotionEffect::easeOutElastic(0, 3, 2, 1, 0.5f), 3);
    EXPECT_FLOAT_EQ(EaseMotionEffect::easeOutElastic(1, 3, 2, 1, 0.5f), 5);
}
