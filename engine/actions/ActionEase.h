// ActionEase — reshapes the progress of an interval action (elastic and back curves).
#pragma once

#include "engine/actions/Action.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { _inner->update(ease(t)); }
    virtual float ease(float t) const = 0;

protected:
    explicit ActionEase(RefPtr<ActionInterval> inner);
    RefPtr<ActionInterval> _inner;
};

// Elastic overshoot at the end; period 0.3 unless given.
class EaseElasticOut : public ActionEase {
public:
    static RefPtr<EaseElasticOut> create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;
    RefPtr<FiniteTimeAction> clone() const override;

protected:
    EaseElasticOut(RefPtr<ActionInterval> inner, float period)
        : ActionEase(std::move(inner)), _period(period) {}
    float _period;
};

// Elastic wind-up at the start; period 0.3 unless given.
class EaseElasticIn : public ActionEase {
public:
    static RefPtr<EaseElasticIn> create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;
    RefPtr<FiniteTimeAction> clone() const override;

protected:
    EaseElasticIn(RefPtr<ActionInterval> inner, float period)
        : ActionEase(std::move(inner)), _period(period) {}
    float _period;
};

// Overshoots the target a little, then settles.
class EaseBackOut : public ActionEase {
public:
    static RefPtr<EaseBackOut> create(ActionInterval* action);
    float ease(float t) const override;
    RefPtr<FiniteTimeAction> clone() const override;

protected:
    using ActionEase::ActionEase;
};

// Pulls back a little before going.
class EaseBackIn : public ActionEase {
public:
    static RefPtr<EaseBackIn> create(ActionInterval* action);
    float ease(float t) const override;
    RefPtr<FiniteTimeAction> clone() const override;

protected:
    using ActionEase::ActionEase;
};

} // namespace engine
