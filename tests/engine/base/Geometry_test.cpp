// Geometry value types: transform composition and rectangle tests.
#include "engine/base/Geometry.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Geometry, RotationIsClockwiseAndComposesParentFirst) {
    // A child point (10, 0) under a parent rotated 90° clockwise and moved to (100, 50).
    AffineTransform parent = AffineTransform::translation(100, 50) * AffineTransform::rotationCW(90);
    Vec2 p = parent.apply({10, 0});
    EXPECT_NEAR(p.x, 100, 1e-4);
    EXPECT_NEAR(p.y, 40, 1e-4);
    Vec2 back = parent.inverse().apply(p);
    EXPECT_NEAR(back.x, 10, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
}

TEST(Geometry, RectEdgesCountAsInside) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsPoint({10, 10}));
    EXPECT_FALSE(r.containsPoint({10.01f, 5}));
    EXPECT_TRUE(r.intersectsRect({10, 10, 5, 5}));
    EXPECT_FALSE(r.intersectsRect({11, 0, 5, 5}));
}
