// ActionInterval kinds — move, scale, rotate, fade and delay over a duration.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

#include <cstdint>

namespace engine {

// Actions that change one property of a node over time, built through create() and held by RefPtr.
// The "To" kinds store an end value and the "By" kinds a change, while the start value is filled
// in when the action starts. clone() passes on the settings alone, so a copy takes its start value
// from whichever node it is later run on. The inherited step() does the timing and calls update().
class MoveTo : public ActionInterval {
public:
    static RefPtr<MoveTo> create(float duration, Vec2 to);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<FiniteTimeAction> clone() const override { return create(_duration, _to); }

protected:
    MoveTo(float d, Vec2 to) : ActionInterval(d), _to(to) {}
    Vec2 _to, _from;
};

// Moves by an offset from wherever the node is at the start, so running it twice moves the node
// twice as far.
class MoveBy : public ActionInterval {
public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<FiniteTimeAction> clone() const override { return create(_duration, _delta); }

protected:
    MoveBy(float d, Vec2 delta) : ActionInterval(d), _delta(delta) {}
    Vec2 _delta, _from;
};

class ScaleTo : public ActionInterval {
public:
    // One factor for both axes. clone() uses the three-argument form, so uneven scales survive
    // copying.
    static RefPtr<ScaleTo> create(float duration, float scale) { return create(duration, scale, scale); }
    static RefPtr<ScaleTo> create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<FiniteTimeAction> clone() const override { return create(_duration, _toX, _toY); }

protected:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), _toX(sx), _toY(sy) {}
    // The end scales are absolute, not factors on the current scale: ScaleTo 2 on a node at 2
    // changes nothing.
    float _toX, _toY, _fromX = 1, _fromY = 1;
};

// Turns to an angle the short way round, as a player expects of a turning barrel.
class RotateTo : public ActionInterval {
public:
    static RefPtr<RotateTo> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<FiniteTimeAction> clone() const override { return create(_duration, _to); }

protected:
    RotateTo(float d, float to) : ActionInterval(d), _to(to) {}
    // _to keeps the angle as given, while _delta is worked out at each start and lies between -180
    // and 180.
    float _to, _from = 0, _delta = 0;
};

// Turns by the full amount in the direction of its sign, so 720 makes two turns where RotateTo
// would take the short way.
class RotateBy : public ActionInterval {
public:
    static RefPtr<RotateBy> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<FiniteTimeAction> clone() const override { return create(_duration, _delta); }

protected:
    RotateBy(float d, float delta) : ActionInterval(d), _delta(delta) {}
    float _delta, _from = 0;
};

// Fades from the opacity the node has at the start, with 0 as transparent and 255 as opaque.
class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<FiniteTimeAction> clone() const override { return create(_duration, _to); }

protected:
    FadeTo(float d, std::uint8_t to) : ActionInterval(d), _to(to) {}
    std::uint8_t _to, _from = 255;
};

// Starts from the current opacity, not from 0, so a node that is already opaque shows no change.
// Set the opacity to 0 first for a full fade.
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration);
    // Overrides the FadeTo version so that a copy stays a FadeIn.
    RefPtr<FiniteTimeAction> clone() const override { return create(_duration); }

protected:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

// The counterpart of FadeIn. It ends at opacity 0 but leaves the node's visible flag alone.
class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration);
    RefPtr<FiniteTimeAction> clone() const override { return create(_duration); }

protected:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

// Changes nothing on the node. Its duration is what counts: in a Sequence it holds back the next
// action.
class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration);
    void update(float) override {}
    RefPtr<FiniteTimeAction> clone() const override { return create(_duration); }

protected:
    explicit DelayTime(float d) : ActionInterval(d) {}
};

} // namespace engine
