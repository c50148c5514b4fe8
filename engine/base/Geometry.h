// Geometry — point, size, rectangle and 2D affine transform value types in design units.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

// Small value types, copied freely and owning nothing, carry positions and extents, and the
// transform maps them between coordinate spaces. A rectangle is stored as an origin plus an
// extent; its far edges are computed on demand, so moving the origin moves the whole box.
// Transforms map points as column vectors, so in a product the right-hand factor acts first.
// Rectangles go through a transform corner by corner and come back as upright bounds.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Compares the floats exactly, with no tolerance, so two results reached by different
    // arithmetic can differ in the last bit and be unequal.
    constexpr bool operator==(const Vec2&) const = default;
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};
using Point = Vec2;

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }
    // Edges count as inside, so a point on the border hits.
    constexpr bool containsPoint(Vec2 p) const {
        // A negative width or height puts the maximum below the minimum, so such a rectangle
        // contains no point.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& r) const {
        // Tests for a gap on either axis and negates it. The comparisons are strict, so touching
        // edges count: x from 0 to 10 meets x from 10 to 15.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // Smallest rectangle holding both.
    constexpr Rect unionWith(const Rect& r) const {
        // An empty rectangle still contributes its origin: a default Rect joined with (10, 10, 5,
        // 5) gives (0, 0, 15, 15).
        float x0 = std::min(getMinX(), r.getMinX()), y0 = std::min(getMinY(), r.getMinY());
        float x1 = std::max(getMaxX(), r.getMaxX()), y1 = std::max(getMaxY(), r.getMaxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    constexpr bool operator==(const AffineTransform&) const = default;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise rotation in degrees, as the scene graph measures angles.
    static AffineTransform rotationCW(float degrees) {
        // The matrix below turns counter-clockwise for a positive angle when y points up, hence
        // the minus sign. For 90 degrees, cs is about 0 and sn about -1, so (1, 0) lands on (0,
        // -1).
        float r = -degrees * 3.14159265358979323846f / 180.0f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this ∘ o: first o, then this.
    constexpr AffineTransform operator*(const AffineTransform& o) const {
        // Order matters: translation(10, 0) * scale(2, 2) takes (1, 1) to (12, 2), while the
        // reverse product takes it to (22, 2).
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    constexpr AffineTransform inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0, has no inverse. The identity
        // comes back instead, and callers get no other sign of it.
        if (det == 0) {
            return {};
        }
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The offset is undone after the linear part, so it must itself pass through the inverted
        // matrix and be negated.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Axis-aligned bounds of a rectangle after the transform.
    Rect applyToRect(const Rect& r) const {
        // A rotation can make any corner the extreme one, so all four are needed. Turned 90
        // degrees clockwise, (0, 0, 4, 2) becomes about (0, -4, 2, 4).
        Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                     apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Vec2& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// A pixel position (origin top-left, as windows count) in design units, for a view that draws `scale` pixels
// a design unit with design (0, 0) at `offset` pixels from the frame's bottom-left corner.
inline Vec2 pixelToDesign(Vec2 pixel, float frameHeight, Vec2 offset, float scale) {
    return Vec2((pixel.x - offset.x) / scale, ((frameHeight - pixel.y) - offset.y) / scale);
}

} // namespace engine
