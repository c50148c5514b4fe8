// ActionManager — removals during the walk only mark slots; the sweep after the walk frees them.
#include "engine/actions/ActionManager.h"

#include <algorithm>

namespace engine {

// Each node with actions has one record, owned by _targets and looked up through _byNode. update()
// walks the records by index while steps may add or remove actions, so removal empties slots or
// marks a record dead, and sweep() erases them once no walk is running. Outside a walk, removals
// sweep at once. Actions are held by reference from addAction() until they finish or are removed,
// and get stop() either way.
struct ActionManager::Target {
    Node* node = nullptr;
    bool paused = false;
    bool dead = false;
    std::vector<RefPtr<Action>> actions; // null slots were removed during a walk
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Target* ActionManager::find(Node* node) const {
    auto it = _byNode.find(node);
    return it == _byNode.end() ? nullptr : it->second;
}

// The paused argument counts only when the node gets a new record. A node that already has actions
// keeps its present state.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        return;
    }
    Target* t = find(target);
    if (!t) {
        auto box = std::make_unique<Target>();
        t = box.get();
        t->node = target;
        t->paused = paused;
        _byNode[target] = t;
        // Records are boxed so that pointers to them stay valid when the vector grows, even during
        // a walk.
        _targets.push_back(std::move(box));
    }
    RefPtr<Action> keep(action);
    t->actions.push_back(keep);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) {
        return;
    }
    // The record is found through the action's own target, so an action that was already stopped
    // has none and the call does nothing.
    Target* t = find(action->getTarget());
    if (!t) {
        return;
    }
    for (auto& slot : t->actions) {
        if (slot.get() == action) {
            RefPtr<Action> keep = std::move(slot);
            keep->stop();
            break;
        }
    }
    if (!_walking) {
        sweep();
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* a = getActionByTag(tag, target)) {
        removeAction(a);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Target* t = find(target);
    if (!t) {
        return;
    }
    std::vector<RefPtr<Action>> gone;
    // The list is taken out and the record unlinked before any stop() runs, so an action added to
    // this node from there gets a fresh record.
    gone.swap(t->actions);
    t->dead = true;
    _byNode.erase(target);
    for (auto& a : gone) {
        if (a) {
            a->stop();
        }
    }
    if (!_walking) {
        sweep();
    }
}

void ActionManager::removeAllActions() {
    // Nodes are collected first because each removal may sweep, which would upset a loop over
    // _targets.
    std::vector<Node*> nodes;
    for (auto& t : _targets) {
        if (!t->dead) {
            nodes.push_back(t->node);
        }
    }
    for (Node* n : nodes) {
        removeAllActionsFromTarget(n);
    }
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    Target* t = find(target);
    if (!t) {
        return nullptr;
    }
    for (const auto& a : t->actions) {
        if (a && a->getTag() == tag && !a->isDone()) {
            return a.get();
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(Node* target) const {
    Target* t = find(target);
    if (!t) {
        return 0;
    }
    return static_cast<std::size_t>(
        std::count_if(t->actions.begin(), t->actions.end(), [](const RefPtr<Action>& a) { return bool(a); }));
}

// The flag lives in the record, so pausing a node without actions has no effect, and the state is
// lost when its last action goes.
void ActionManager::pauseTarget(Node* target) {
    if (Target* t = find(target)) {
        t->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (Target* t = find(target)) {
        t->paused = false;
    }
}

void ActionManager::update(float dt) {
    _walking = true;
    // Targets added during the walk are appended and stepped from the next frame on.
    std::size_t count = _targets.size();
    for (std::size_t i = 0; i < count; ++i) {
        Target* t = _targets[i].get();
        if (t->dead || t->paused) {
            continue;
        }
        // Fixed before the loop, so actions that a step adds to this node wait for the next frame.
        std::size_t n = t->actions.size();
        for (std::size_t k = 0; k < n && !t->dead && !t->paused; ++k) {
            // This reference keeps the action alive if its own step removes it.
            RefPtr<Action> a = t->actions[k];
            if (!a) {
                continue;
            }
            a->step(dt);
            // The step may have removed the action or cleared the node, so the slot is checked
            // again; otherwise stop() could run twice.
            if (a->isDone() && !t->dead && k < t->actions.size() && t->actions[k] == a) {
                t->actions[k].reset();
                a->stop();
            }
        }
    }
    _walking = false;
    sweep();
}

void ActionManager::sweep() {
    for (auto& t : _targets) {
        std::erase_if(t->actions, [](const RefPtr<Action>& a) { return !a; });
        if (t->actions.empty() && !t->dead) {
            t->dead = true;
            // Unlinked before the record is freed, or _byNode would keep a dangling pointer.
            // Records already dead are skipped, because their node may have a new record under the
            // same key.
            _byNode.erase(t->node);
        }
    }
    std::erase_if(_targets, [](const std::unique_ptr<Target>& t) { return t->dead; });
}

} // namespace engine
