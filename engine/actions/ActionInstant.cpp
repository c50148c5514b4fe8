// ActionInstant kinds.
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine {

// These one-shot effects live in update() and ignore its progress argument. Run on its own, an
// action gets there through ActionInstant::step(), which fires once per start; inside a Sequence
// or Spawn, the group calls update(1) directly. Show, Hide and RemoveSelf need a bound node, while
// CallFunc needs none.
RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return RefPtr<CallFunc>(new CallFunc(std::move(fn)));
}
void CallFunc::update(float) {
    if (_fn) {
        // Keep the action alive while its call-back runs: the call-back may stop it.
        RefPtr<CallFunc> self(this);
        _fn();
    }
}

RefPtr<Show> Show::create() {
    return RefPtr<Show>(new Show());
}
void Show::update(float) {
    // Null before the action starts and after stop().
    if (_target) {
        _target->setVisible(true);
    }
}

RefPtr<Hide> Hide::create() {
    return RefPtr<Hide>(new Hide());
}
void Hide::update(float) {
    if (_target) {
        _target->setVisible(false);
    }
}

RefPtr<RemoveSelf> RemoveSelf::create() {
    return RefPtr<RemoveSelf>(new RemoveSelf());
}
void RemoveSelf::update(float) {
    if (_target) {
        _target->removeFromParent(true);
    }
}

} // namespace engine
