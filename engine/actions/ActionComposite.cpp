// ActionComposite — sequences map the overall progress onto the action that owns that moment.
#include "engine/actions/ActionComposite.h"

#include <algorithm>

namespace engine {
namespace {

// Sequence, Spawn and Repeat drive their children with update() and a local progress, so only the
// group's own clock counts and a child's _elapsed stays at 0. A child goes through
// startWithTarget(), some updates, a last update(1) and then stop(), and the groups track who has
// been started or finished so that stop() reaches just the running ones. RepeatForever has no end
// to measure progress against, so it forwards dt to its inner action's step() and restarts that
// action when it is done.
float sumDurations(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    float d = 0;
    for (const auto& a : actions) {
        d += a->getDuration();
    }
    return d;
}

float maxDuration(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    float d = 0;
    for (const auto& a : actions) {
        d = std::max(d, a->getDuration());
    }
    return d;
}

// Runs before the constructors, because summing or comparing durations dereferences each pointer.
// The list is taken by value, so the caller's own vector keeps its nulls.
std::vector<RefPtr<FiniteTimeAction>> nonNull(std::vector<RefPtr<FiniteTimeAction>> actions) {
    std::erase_if(actions, [](const RefPtr<FiniteTimeAction>& a) { return !a; });
    return actions;
}

} // namespace

RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
    return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
}

RefPtr<Sequence> Sequence::create(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    return RefPtr<Sequence>(new Sequence(nonNull(actions)));
}

// The base is initialised before _actions, so the durations are read before the vector is moved
// away. Keep that order.
Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions)
    : ActionInterval(sumDurations(actions)), _actions(std::move(actions)) {}

RefPtr<FiniteTimeAction> Sequence::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    for (const auto& a : _actions) {
        copies.push_back(a->clone());
    }
    return RefPtr<Sequence>(new Sequence(std::move(copies)));
}

// No child is started here. Each one starts when its turn comes in update(), so a MoveTo in second
// place reads the position the first action left behind.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    // Earlier children were stopped when they finished and later ones have not been started, so
    // just the current one may need stopping.
    if (_currentStarted && _current < _actions.size()) {
        _actions[_current]->stop();
    }
    _currentStarted = false;
    ActionInterval::stop();
}

// With children of 1 s and 2 s, t = 0.5 gives now = 1.5: the first gets update(1) and stop(),
// start becomes 1, and the second gets 0.5 / 2 = 0.25. _current only moves forward until the next
// start, so progress that runs backwards does not reopen a finished child.
void Sequence::update(float t) {
    float now = t * _duration;
    // Kept for comparison: stop() clears _target, which is how the loop notices that a child's
    // update ended the whole sequence.
    Node* target = _target;
    // Finish every action whose time has passed, then bring the current one to `now`.
    float start = 0;
    for (std::size_t i = 0; i < _current; ++i) {
        start += _actions[i]->getDuration();
    }
    while (_current < _actions.size() && _target == target) {
        FiniteTimeAction* a = _actions[_current];
        float d = a->getDuration();
        if (!_currentStarted) {
            a->startWithTarget(target);
            _currentStarted = true;
        }
        // The test is strict so that, with now at or past start, a zero-length child fails it and
        // takes the update(1) path instead of dividing by zero.
        if (now < start + d) {
            a->update((now - start) / d);
            break;
        }
        a->update(1);
        if (_target != target) {
            break; // a call-back stopped the sequence
        }
        a->stop();
        // Cleared before _current advances, so the next pass starts the following child.
        _currentStarted = false;
        start += d;
        ++_current;
    }
}

RefPtr<Spawn> Spawn::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
    return RefPtr<Spawn>(new Spawn(nonNull(std::vector<RefPtr<FiniteTimeAction>>(actions))));
}

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions)
    : ActionInterval(maxDuration(actions)), _actions(std::move(actions)) {}

RefPtr<FiniteTimeAction> Spawn::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    for (const auto& a : _actions) {
        copies.push_back(a->clone());
    }
    return RefPtr<Spawn>(new Spawn(std::move(copies)));
}

// Must run before update() or stop(), since both index _finished by child. Assigning it anew also
// lets the group run again.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _finished.assign(_actions.size(), false);
    for (auto& a : _actions) {
        a->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        // Finished children already had their stop() in update().
        if (!_finished[i]) {
            _actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    float now = t * _duration;
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) {
            continue;
        }
        float d = _actions[i]->getDuration();
        // With children of 1 s and 4 s, t = 0.5 gives now = 2: the first is finished off and the
        // second gets 2 / 4 = 0.5. An instant child finishes on the first update at now = 0.
        if (now >= d) {
            _actions[i]->update(1);
            _actions[i]->stop();
            _finished[i] = true;
        } else {
            _actions[i]->update(now / d);
        }
    }
}

RefPtr<Repeat> Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) {
        return nullptr;
    }
    // A count of 0 is raised to 1, so the inner action runs at least once.
    return RefPtr<Repeat>(new Repeat(RefPtr<FiniteTimeAction>(action), std::max(1u, times)));
}

Repeat::Repeat(RefPtr<FiniteTimeAction> inner, unsigned int times)
    : ActionInterval(inner->getDuration() * static_cast<float>(times)), _inner(std::move(inner)),
      _times(times) {}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _done = 0;
    _inner->startWithTarget(target);
}

void Repeat::stop() {
    if (_done < _times) {
        _inner->stop();
    }
    ActionInterval::stop();
}

// With an inner action of 2 s and 3 rounds, t = 0.75 gives now = 4.5. The rounds ending at 2 and 4
// are completed, then the third, ending at 6, gets (4.5 - 6 + 2) / 2 = 0.25.
void Repeat::update(float t) {
    float d = _inner->getDuration();
    float now = t * _duration;
    Node* target = _target;
    while (_done < _times) {
        float end = d * static_cast<float>(_done + 1);
        // With d = 0 there is no progress to compute, so the rounds are all run within one update.
        if (now < end && d > 0) {
            _inner->update((now - end + d) / d);
            return;
        }
        _inner->update(1);
        _inner->stop();
        ++_done;
        if (_done < _times && _target == target) {
            // Restarting makes the inner action read its start value again, so a repeated MoveBy
            // goes on from where the last round ended.
            _inner->startWithTarget(target);
        }
    }
}

RefPtr<RepeatForever> RepeatForever::create(ActionInterval* action) {
    if (!action) {
        return nullptr;
    }
    return RefPtr<RepeatForever>(new RepeatForever(RefPtr<ActionInterval>(action)));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    Node* target = _target;
    _inner->step(dt);
    // Carry the time past the end into the next round, so a loop keeps its period.
    int guard = 0;
    // For a 1 s inner action at 0.9 s, a dt of 0.25 leaves 0.15 s, which goes into the new round.
    // The guard allows at most 999 restarts per call, so a tiny duration cannot hold up the frame.
    while (_inner->isDone() && _target == target && ++guard < 1000) {
        // Read before the restart, which sets the elapsed time back to 0.
        float over = _inner->getElapsed() - _inner->getDuration();
        _inner->stop();
        _inner->startWithTarget(target);
        // A zero-length action is done again as soon as it starts, so it gets one restart per
        // step.
        if (_inner->getDuration() <= 0) {
            break;
        }
        _inner->step(std::max(over, 0.0f));
    }
}

} // namespace engine
