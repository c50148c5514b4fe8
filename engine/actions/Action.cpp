// Action — time keeping shared by interval and instant actions.
#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

ActionInterval::ActionInterval(float duration) {
    // A zero duration would divide by zero; it behaves as "finish on the first step".
    _duration = std::max(duration, 0.0f);
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0;
}

void ActionInterval::step(float dt) {
    _elapsed += dt;
    update(_duration > 0 ? std::clamp(_elapsed / _duration, 0.0f, 1.0f) : 1.0f);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    if (!_done) {
        _done = true;
        update(1);
    }
}

} // namespace engine
