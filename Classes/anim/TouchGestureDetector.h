// TouchGestureDetector — turns one drag into a fling along the axis the drag chose.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include <vector>

class TouchGestureDetector : public engine::Ref {
public:
    static engine::RefPtr<TouchGestureDetector> create();
    // A finger that stood still this long (seconds) before lifting meant to stop, not to throw. The detector
    // only sees moves and a resting finger sends none, so the screens that use it time the rest themselves.
    static constexpr float kRestBeforeLift = 0.1f;

    void reset();
    // On touch begin.
    void beginGesture(engine::Vec2 p);
    // On touch move; ignored until beginGesture.
    void recordGesture(engine::Vec2 p);
    // On touch end: the mean movement per recorded move along the locked axis, signed, or (0, 0) when the
    // finger had slowed down before lifting or the drag never got going.
    engine::Vec2 getFlyGestureIntense() const;
    std::vector<engine::Vec2> getRecordPath() const { return _path; }
    engine::Vec2 getLockedAxis() const { return _lockedAxis; }
    bool isTracking() const { return _tracking; }

private:
    TouchGestureDetector() = default;

    std::vector<engine::Vec2> _path;
    std::vector<engine::Vec2> _deltas;
    engine::Vec2 _startPoint;
    engine::Vec2 _lockedAxis;
    engine::Vec2 _lastPoint;
    bool _tracking = false;
};
