#include "anim/TouchGestureDetector.h"

#include <cmath>

using namespace engine;

namespace {
// A finger must travel this far before the drag counts and picks its axis.
constexpr float kStartDistance = 6.4f;
// Only the latest moves say how fast the finger was going when it lifted.
constexpr std::size_t kWindow = 8;
// The last two moves both below this share of the mean: the finger had stopped, no fling.
constexpr float kSlowFinishShare = 0.6f;

float signOf(float v) {
    return v > 0 ? 1.0f : -1.0f;
}
} // namespace

RefPtr<TouchGestureDetector> TouchGestureDetector::create() {
    return RefPtr<TouchGestureDetector>(new TouchGestureDetector());
}

void TouchGestureDetector::reset() {
    _path.clear();
    _deltas.clear();
    _lockedAxis = Vec2();
    _tracking = false;
}

void TouchGestureDetector::beginGesture(Vec2 p) {
    reset();
    _startPoint = _lastPoint = p;
    _tracking = true;
}

void TouchGestureDetector::recordGesture(Vec2 p) {
    if (!_tracking) {
        return;
    }
    if (_deltas.empty()) {
        const Vec2 d = p - _startPoint;
        if (d.length() < kStartDistance) {
            return;
        }
        if (_lockedAxis == Vec2()) {
            _lockedAxis = std::fabs(d.x) >= std::fabs(d.y) ? Vec2(signOf(d.x), 0) : Vec2(0, signOf(d.y));
        }
        _path.push_back(p);
        _deltas.push_back(d);
    } else {
        const Vec2 d = p - _lastPoint;
        _path.push_back(p);
        _deltas.push_back(d);
        if (_path.size() > kWindow) {
            _path.erase(_path.begin());
            _deltas.erase(_deltas.begin());
        }
    }
    _lastPoint = p;
}

Vec2 TouchGestureDetector::getFlyGestureIntense() const {
    if (!_tracking || _lockedAxis == Vec2() || _deltas.empty()) {
        return Vec2();
    }
    const bool vertical = _lockedAxis.x == 0;
    auto along = [vertical](Vec2 d) { return std::fabs(vertical ? d.y : d.x); };
    float sum = 0;
    for (const Vec2& d : _deltas) {
        sum += along(d);
    }
    const std::size_t n = _deltas.size();
    const float mean = sum / static_cast<float>(n);
    if (n >= 2 && along(_deltas[n - 1]) < kSlowFinishShare * mean &&
        along(_deltas[n - 2]) < kSlowFinishShare * mean) {
        return Vec2();
    }
    return _lockedAxis * mean;
}
