// ActionComposite — sequences, repeats and parallel groups of other actions.
#pragma once

#include "engine/actions/Action.h"

#include <initializer_list>
#include <vector>

namespace engine {

// Runs its actions one after the other; a long frame carries over into the next action.
class Sequence : public ActionInterval {
public:
    static RefPtr<Sequence> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
    static RefPtr<Sequence> create(const std::vector<RefPtr<FiniteTimeAction>>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<FiniteTimeAction> clone() const override;

protected:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions);
    std::vector<RefPtr<FiniteTimeAction>> _actions;
    std::size_t _current = 0;
    bool _currentStarted = false;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static RefPtr<Spawn> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<FiniteTimeAction> clone() const override;

protected:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions);
    std::vector<RefPtr<FiniteTimeAction>> _actions;
    std::vector<bool> _finished;
};

// Runs an action a number of times.
class Repeat : public ActionInterval {
public:
    static RefPtr<Repeat> create(FiniteTimeAction* action, unsigned int times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<FiniteTimeAction> clone() const override { return create(_inner->clone(), _times); }

protected:
    Repeat(RefPtr<FiniteTimeAction> inner, unsigned int times);
    RefPtr<FiniteTimeAction> _inner;
    unsigned int _times;
    unsigned int _done = 0;
};

// Restarts an interval action every time it ends, until stopped.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float) override {}
    bool isDone() const override { return false; }

protected:
    explicit RepeatForever(RefPtr<ActionInterval> inner) : _inner(std::move(inner)) {}
    RefPtr<ActionInterval> _inner;
};

} // namespace engine
