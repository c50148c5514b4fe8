// ActionInstant kinds — a call-back, show, hide and remove-self, for the ends of sequences.
#pragma once

#include "engine/actions/Action.h"

#include <functional>

namespace engine {

class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    void update(float) override;
    RefPtr<FiniteTimeAction> clone() const override { return create(_fn); }

protected:
    explicit CallFunc(std::function<void()> fn) : _fn(std::move(fn)) {}
    std::function<void()> _fn;
};

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    void update(float) override;
    RefPtr<FiniteTimeAction> clone() const override { return create(); }
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    void update(float) override;
    RefPtr<FiniteTimeAction> clone() const override { return create(); }
};

// Removes the node from its parent (with cleanup), after the current action walk.
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create();
    void update(float) override;
    RefPtr<FiniteTimeAction> clone() const override { return create(); }
};

} // namespace engine
