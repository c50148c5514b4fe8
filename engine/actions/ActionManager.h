// ActionManager — steps the running actions of every node; pausing a node pauses its actions.
#pragma once

#include "engine/actions/Action.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target (the action is bound at once).
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Steps every action of every unpaused target by dt, then drops the finished ones.
    void update(float dt);

private:
    struct Target;
    std::vector<std::unique_ptr<Target>> _targets;
    std::unordered_map<Node*, Target*> _byNode;
    bool _walking = false;

    Target* find(Node* node) const;
    void sweep();
};

} // namespace engine
