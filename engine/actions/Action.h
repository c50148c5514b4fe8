// Action — the base of timed node changes: instant actions and actions that run over a duration.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    // Binds the action to its node; called by the ActionManager when the action starts running.
    virtual void startWithTarget(Node* target) { _target = target; }
    // Called when the action is removed, finished or not.
    virtual void stop() { _target = nullptr; }
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Applies progress t in [0, 1].
    virtual void update(float t) = 0;
    virtual bool isDone() const { return true; }
    Node* getTarget() const { return _target; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Node* _target = nullptr; // not owned: the ActionManager drops the action when the node goes
    int _tag = -1;
};

// An action with a known duration (0 for instant ones); what sequences are made of.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    // A fresh copy that can run on another node (sequences and repeats restart their parts with it).
    virtual RefPtr<FiniteTimeAction> clone() const = 0;

protected:
    float _duration = 0;
};

// Runs over a duration: step() accumulates time and calls update() with the progress.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return _elapsed >= _duration; }
    float getElapsed() const { return _elapsed; }

protected:
    explicit ActionInterval(float duration);
    float _elapsed = 0;
};

// Happens at once on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float) override;
    bool isDone() const override { return _done; }

protected:
    bool _done = false;
};

} // namespace engine
