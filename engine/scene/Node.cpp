// Node — tree upkeep, transforms and the lifecycle that pauses and resumes timers and actions.
#include "engine/scene/Node.h"

#include "engine/actions/ActionManager.h"
#include "engine/actions/Scheduler.h"
#include "engine/base/Log.h"
#include "engine/scene/Stage.h"

#include <algorithm>

namespace engine {
namespace {
// Keeps a tree of nodes in which a parent owns its children through RefPtr and a child holds only
// a plain pointer back. Adding a child links it and, when the parent is already running, enters it
// at once; detaching exits it, optionally cleans it up, then unlinks it. Entering and exiting
// resume and pause a node's timers and actions, which live in the Stage's scheduler and action
// manager under the node's address. Drawing multiplies transforms down the tree and orders
// siblings by z-order, then by the arrival stamp drawn from this counter.
std::uint64_t nextArrival() {
    static std::uint64_t counter = 0;
    return ++counter;
}
} // namespace

RefPtr<Node> Node::create() {
    return createNode<Node>();
}

// Timers and actions are filed under this address, so they must go before it becomes invalid. A
// child that someone else still holds outlives this node, so its back pointer is cleared rather
// than left dangling.
Node::~Node() {
    if (Stage* d = Stage::peek()) {
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getActionManager()->removeAllActionsFromTarget(this);
    }
    for (auto& c : _children) {
        c->_parent = nullptr;
    }
}

void Node::setPosition(Vec2 p) {
    _position = p;
}
void Node::setAnchorPoint(Vec2 a) {
    _anchorPoint = a;
}
Vec2 Node::getAnchorPointInPoints() const {
    return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
}
void Node::setContentSize(Size s) {
    _contentSize = s;
    // Of the setters here, only this one calls the hook; position, anchor, scale and rotation are
    // read afresh whenever a transform is built.
    onTransformChanged();
}
void Node::setScale(float s) {
    _scaleX = _scaleY = s;
}
void Node::setScaleX(float s) {
    _scaleX = s;
}
void Node::setScaleY(float s) {
    _scaleY = s;
}
void Node::setRotation(float degrees) {
    _rotation = degrees;
}
void Node::ignoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchor = ignore;
}

// The rightmost factor acts on a point first. With size 100 x 50, anchor (0.5, 0.5), position
// (200, 100) and scale 2, the corner (100, 50) becomes (50, 25) relative to the anchor, (100, 50)
// after scaling and (300, 150) in the parent.
AffineTransform Node::getNodeToParentTransform() const {
    Vec2 ap = getAnchorPointInPoints();
    // Adding the anchor offset puts the unscaled, unrotated bottom-left corner at the position,
    // while scale and rotation still pivot about the anchor.
    Vec2 pos = _ignoreAnchor ? _position + ap : _position;
    // Scale and rotate about the anchor point, then place the anchor at the position.
    AffineTransform t = AffineTransform::translation(pos.x, pos.y);
    if (_rotation != 0) {
        t = t * AffineTransform::rotationCW(_rotation);
    }
    if (_scaleX != 1 || _scaleY != 1) {
        t = t * AffineTransform::scale(_scaleX, _scaleY);
    }
    if (ap.x != 0 || ap.y != 0) {
        t = t * AffineTransform::translation(-ap.x, -ap.y);
    }
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor multiplies on the left, so it acts after the levels below it. Nothing is
    // cached: the cost grows with the depth.
    for (const Node* p = _parent; p; p = p->_parent) {
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return getWorldToNodeTransform().apply(world);
}
Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return getNodeToWorldTransform().apply(local);
}
Vec2 Node::convertToNodeSpaceAR(Vec2 world) const {
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(Vec2 local) const {
    // The offset is added in local units, before the conversion, so scale and rotation act on it
    // too.
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Rect Node::boundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, _contentSize.width, _contentSize.height));
}

void Node::addChild(Node* child) {
    // A null child is passed on with placeholder values, and the three-argument overload turns it
    // away.
    addChild(child, child ? child->_zOrder : 0, child ? child->_tag : -1);
}
void Node::addChild(Node* child, int zOrder) {
    addChild(child, zOrder, child ? child->_tag : -1);
}
void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child || child == this) {
        return;
    }
    if (child->_parent) {
        ELOG_WARN("addChild: child already has a parent");
        return;
    }
    insertChild(child, zOrder, tag);
    // Under a parent that is not running the child just waits; the parent's own onEnter will enter
    // it later.
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Expects a child without a parent, which addChild has checked. Sorting is put off until
// sortAllChildren.
void Node::insertChild(Node* child, int zOrder, int tag) {
    child->_zOrder = zOrder;
    child->_tag = tag;
    child->_arrival = nextArrival();
    child->_parent = this;
    _children.emplace_back(child);
    _childrenDirty = true;
}

void Node::detachChild(std::size_t index, bool cleanup) {
    // This reference keeps the child alive through its callbacks and past the erase below.
    RefPtr<Node> child = _children[index];
    if (child->_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, the timers and actions stay registered but paused, and resume if the node
    // enters again.
    if (cleanup) {
        child->cleanup();
    }
    child->_parent = nullptr;
    // The index may have moved if onExit changed the tree; find the child again.
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) {
        _children.erase(it);
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    for (std::size_t i = 0; i < _children.size(); ++i) {
        if (_children[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) {
        removeChild(c, cleanup);
    }
}

void Node::removeAllChildren(bool cleanup) {
    // The size is read again on each pass because exit callbacks may alter the list; a child added
    // by one is removed as well.
    while (!_children.empty()) {
        detachChild(_children.size() - 1, cleanup);
    }
}

void Node::removeFromParent(bool cleanup) {
    if (_parent) {
        // The parent may hold the last reference; keep this node alive until the call returns.
        RefPtr<Node> self(this);
        _parent->removeChild(this, cleanup);
    }
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& c : _children) {
        if (c->_tag == tag) {
            return c.get();
        }
    }
    return nullptr;
}

void Node::reorderChild(Node* child, int zOrder) {
    if (child && child->_parent == this) {
        child->_zOrder = zOrder;
        // A fresh stamp moves the child behind siblings of equal z-order: with A stamped 1 and B
        // stamped 2, both at 0, reordering A to 0 gives B, A.
        child->_arrival = nextArrival();
        _childrenDirty = true;
    }
}

void Node::sortAllChildren() {
    // Adding and reordering set the flag; removal does not, since erasing keeps the remaining
    // order.
    if (!_childrenDirty) {
        return;
    }
    std::stable_sort(_children.begin(), _children.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        if (a->_zOrder != b->_zOrder) {
            return a->_zOrder < b->_zOrder;
        }
        return a->_arrival < b->_arrival;
    });
    _childrenDirty = false;
}

void Node::onEnter() {
    // Set before the walk, so a child added to this node by a callback is entered by addChild
    // straight away.
    _running = true;
    // Children may be added or removed by their own onEnter: walk a snapshot.
    std::vector<RefPtr<Node>> kids = _children;
    for (auto& c : kids) {
        // Skips a snapshot entry that has since been removed or has already been entered, so none
        // is entered twice.
        if (c->_parent == this && !c->_running) {
            c->onEnter();
        }
    }
    resumeSchedulerAndActions();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> kids = _children;
    for (auto& c : kids) {
        if (c->_parent == this) {
            c->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> kids = _children;
    for (auto& c : kids) {
        if (c->_parent == this) {
            c->onExitTransitionDidStart();
        }
    }
}

void Node::onExit() {
    pauseSchedulerAndActions();
    // Cleared before the children exit, so whatever their callbacks add or schedule on this node
    // is not started.
    _running = false;
    std::vector<RefPtr<Node>> kids = _children;
    for (auto& c : kids) {
        if (c->_parent == this && c->_running) {
            c->onExit();
        }
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    std::vector<RefPtr<Node>> kids = _children;
    // Runs whether or not the node is running, and reaches snapshot children even if a callback
    // detaches them meanwhile.
    for (auto& c : kids) {
        c->cleanup();
    }
}

void Node::scheduleUpdate() {
    // The last argument registers the timer paused while the node is not running; onEnter resumes
    // it. The callback captures a bare pointer, which relies on the destructor unscheduling it.
    Stage::get()->getScheduler()->scheduleUpdate(
        this, [this](float dt) { update(dt); }, !_running);
}

void Node::unscheduleUpdate() {
    if (Stage* d = Stage::peek()) {
        d->getScheduler()->unscheduleUpdate(this);
    }
}

void Node::update(float) {}

void Node::schedule(const std::string& key, std::function<void(float)> fn, float interval,
                    unsigned int repeat, float delay) {
    Stage::get()->getScheduler()->schedule(this, key, std::move(fn), interval, repeat, delay, !_running);
}

void Node::scheduleOnce(const std::string& key, std::function<void(float)> fn, float delay) {
    // Repeat 0 means a single firing, once the delay has passed.
    schedule(key, std::move(fn), 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    if (Stage* d = Stage::peek()) {
        d->getScheduler()->unschedule(this, key);
    }
}

void Node::unscheduleAllSelectors() {
    if (Stage* d = Stage::peek()) {
        d->getScheduler()->unscheduleAllForTarget(this);
    }
}

bool Node::isScheduled(const std::string& key) const {
    Stage* d = Stage::peek();
    return d && d->getScheduler()->isScheduled(this, key);
}

// Affects this node alone; onExit reaches the descendants by recursion.
void Node::pauseSchedulerAndActions() {
    if (Stage* d = Stage::peek()) {
        d->getScheduler()->pauseTarget(this);
        d->getActionManager()->pauseTarget(this);
    }
}

void Node::resumeSchedulerAndActions() {
    if (Stage* d = Stage::peek()) {
        d->getScheduler()->resumeTarget(this);
        d->getActionManager()->resumeTarget(this);
    }
}

Action* Node::runAction(Action* action) {
    if (!action) {
        return nullptr;
    }
    // Added paused unless the node is running, as with timers.
    Stage::get()->getActionManager()->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() {
    if (Stage* d = Stage::peek()) {
        d->getActionManager()->removeAllActionsFromTarget(this);
    }
}

void Node::stopAction(Action* action) {
    if (Stage* d = Stage::peek()) {
        d->getActionManager()->removeAction(action);
    }
}

void Node::stopActionByTag(int tag) {
    if (Stage* d = Stage::peek()) {
        d->getActionManager()->removeActionByTag(tag, this);
    }
}

Action* Node::getActionByTag(int tag) const {
    Stage* d = Stage::peek();
    return d ? d->getActionManager()->getActionByTag(tag, const_cast<Node*>(this)) : nullptr;
}

std::size_t Node::getNumberOfRunningActions() const {
    Stage* d = Stage::peek();
    return d ? d->getActionManager()->getNumberOfRunningActionsInTarget(const_cast<Node*>(this)) : 0;
}

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    // Hiding a node hides its whole subtree.
    if (!_visible) {
        return;
    }
    AffineTransform world = parentToWorld * getNodeToParentTransform();
    // The split below needs ascending z-order. With children at -1, 0 and 2, the first loop draws
    // -1, then this node draws itself, and the second loop carries on from the same index with 0
    // and 2.
    sortAllChildren();
    std::size_t i = 0;
    for (; i < _children.size() && _children[i]->_zOrder < 0; ++i) {
        _children[i]->visit(renderer, world);
    }
    draw(renderer, world);
    for (; i < _children.size(); ++i) {
        _children[i]->visit(renderer, world);
    }
}

void Node::draw(Renderer&, const AffineTransform&) {}

} // namespace engine
