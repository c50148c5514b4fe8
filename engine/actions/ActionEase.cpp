// ActionEase — the curves, exact at t = 0 and t = 1 so eased actions land on their targets.
#include "engine/actions/ActionEase.h"

#include <cmath>

namespace engine {
namespace {
// An ease wraps an interval action and takes over its timing: the wrapper's step() produces linear
// progress, ease() bends it, and the result goes to the inner action's update(). The inner action
// is started and stopped along with the wrapper but is not stepped. These curves leave the range 0
// to 1 on the way, so the inner action must cope with progress below 0 or above 1.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBackOvershoot = 1.70158f;

// The cast relies on the clone of an ActionInterval being an ActionInterval too. The local
// reference keeps the copy alive until make has wrapped it.
template <class T> RefPtr<T> cloneInner(const RefPtr<ActionInterval>& inner, auto make) {
    RefPtr<FiniteTimeAction> c = inner->clone();
    return make(static_cast<ActionInterval*>(c.get()));
}
} // namespace

ActionEase::ActionEase(RefPtr<ActionInterval> inner)
    : ActionInterval(inner->getDuration()), _inner(std::move(inner)) {}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

RefPtr<EaseElasticOut> EaseElasticOut::create(ActionInterval* action, float period) {
    return action ? RefPtr<EaseElasticOut>(new EaseElasticOut(RefPtr<ActionInterval>(action), period))
                  : nullptr;
}
float EaseElasticOut::ease(float t) const {
    if (t <= 0 || t >= 1) {
        return t <= 0 ? 0.0f : 1.0f;
    }
    // The quarter-period shift puts the sine at -1 when t = 0, so the formula gives -1 + 1 = 0 and
    // joins the fixed end value without a jump. With period 0.3, t = 0.15 gives about 1.35. The
    // period must not be 0, as it is a divisor.
    float s = _period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * kPi) / _period) + 1;
}
RefPtr<FiniteTimeAction> EaseElasticOut::clone() const {
    return cloneInner<EaseElasticOut>(_inner, [this](ActionInterval* a) { return create(a, _period); });
}

RefPtr<EaseElasticIn> EaseElasticIn::create(ActionInterval* action, float period) {
    return action ? RefPtr<EaseElasticIn>(new EaseElasticIn(RefPtr<ActionInterval>(action), period))
                  : nullptr;
}
float EaseElasticIn::ease(float t) const {
    if (t <= 0 || t >= 1) {
        return t <= 0 ? 0.0f : 1.0f;
    }
    float s = _period / 4;
    float u = t - 1;
    // The mirror of EaseElasticOut: with period 0.3, t = 0.85 gives about -0.35, and the value
    // reaches 1 as u reaches 0.
    return -std::pow(2.0f, 10 * u) * std::sin((u - s) * (2 * kPi) / _period);
}
RefPtr<FiniteTimeAction> EaseElasticIn::clone() const {
    return cloneInner<EaseElasticIn>(_inner, [this](ActionInterval* a) { return create(a, _period); });
}

RefPtr<EaseBackOut> EaseBackOut::create(ActionInterval* action) {
    return action ? RefPtr<EaseBackOut>(new EaseBackOut(RefPtr<ActionInterval>(action))) : nullptr;
}
float EaseBackOut::ease(float t) const {
    if (t >= 1) {
        return 1;
    }
    float u = t - 1;
    // At t = 0.5, u is -0.5 and the result is about 1.088, already past the target.
    return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
}
RefPtr<FiniteTimeAction> EaseBackOut::clone() const {
    return cloneInner<EaseBackOut>(_inner, [](ActionInterval* a) { return create(a); });
}

RefPtr<EaseBackIn> EaseBackIn::create(ActionInterval* action) {
    return action ? RefPtr<EaseBackIn>(new EaseBackIn(RefPtr<ActionInterval>(action))) : nullptr;
}
float EaseBackIn::ease(float t) const {
    if (t >= 1) {
        return 1;
    }
    // At t = 0.5 this gives about -0.088, still behind the start.
    return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
}
RefPtr<FiniteTimeAction> EaseBackIn::clone() const {
    return cloneInner<EaseBackIn>(_inner, [](ActionInterval* a) { return create(a); });
}

} // namespace engine
