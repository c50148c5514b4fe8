// Node — the scene graph's element: a transform, children in z-order, a lifecycle, timers and actions.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Action;
class Renderer;

// Repeat count meaning "until cancelled".
inline constexpr unsigned int kRepeatForever = 0xFFFFFFFEu;
// The tag a node has until one is set.
inline constexpr int kNodeTagInvalid = -1;

class Node : public Ref {
public:
    static RefPtr<Node> create();
    ~Node() override;

    // --- transform -------------------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return _position; }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    // Normalised point of the content that sits at the position (0.5, 0.5 is the centre).
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(Size s);
    Size getContentSize() const { return _contentSize; }
    void setScale(float s);
    void setScaleX(float s);
    void setScaleY(float s);
    // The X scale (the uniform scale when both are equal).
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Degrees, clockwise.
    void setRotation(float degrees);
    float getRotation() const { return _rotation; }
    // When true the position is the bottom-left corner whatever the anchor (layers and scenes).
    void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchor; }

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The same, measured from the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(Vec2 world) const;
    Vec2 convertToWorldSpaceAR(Vec2 local) const;
    // The content rectangle in the parent's space.
    Rect boundingBox() const;

    // --- appearance ------------------------------------------------------------------------
    void setVisible(bool v) { _visible = v; }
    bool isVisible() const { return _visible; }
    // 0..255; applies to this node's own drawing only (children keep theirs).
    virtual void setOpacity(std::uint8_t o) { _opacity = o; }
    std::uint8_t getOpacity() const { return _opacity; }
    virtual void setColor(Color3B c) { _color = c; }
    Color3B getColor() const { return _color; }
    void setFlipX(bool f) { _flipX = f; }
    void setFlipY(bool f) { _flipY = f; }
    bool isFlipX() const { return _flipX; }
    bool isFlipY() const { return _flipY; }

    // --- tree ------------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int zOrder);
    // Every addChild ends here; a subclass can refuse children it cannot hold.
    virtual void addChild(Node* child, int zOrder, int tag);
    // Detaches a child; with cleanup its timers and actions are cancelled too.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    // The first child with the tag, or null.
    Node* getChildByTag(int tag) const;
    const std::vector<RefPtr<Node>>& getChildren() const { return _children; }
    std::size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    void reorderChild(Node* child, int zOrder);
    int getZOrder() const { return _zOrder; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    // Sorts children by z-order, equal z-orders staying in arrival order.
    void sortAllChildren();

    // --- lifecycle -------------------------------------------------------------------------
    // Called when the node joins a running scene; restores its timers, actions and touches.
    virtual void onEnter();
    // Called once the scene transition that brought the node in has finished.
    virtual void onEnterTransitionDidFinish();
    // Called when a scene transition taking the node away starts.
    virtual void onExitTransitionDidStart();
    // Called when the node leaves the running scene; pauses its timers, actions and touches.
    virtual void onExit();
    // Cancels every timer and action of the node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return _running; }

    // --- timers ----------------------------------------------------------------------------
    // Per-frame update(dt) while the node is running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    // A named timer: after `delay`, every `interval` seconds, 1 + repeat times. Re-arming a name replaces it.
    void schedule(const std::string& key, std::function<void(float)> fn, float interval = 0,
                  unsigned int repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(const std::string& key, std::function<void(float)> fn, float delay);
    void unschedule(const std::string& key);
    void unscheduleAllSelectors();
    bool isScheduled(const std::string& key) const;
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // --- actions ---------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- drawing ---------------------------------------------------------------------------
    // Walks the subtree in z-order: children below 0, this node, then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    // Draws this node alone; `nodeToWorld` is its full transform.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);

    Node() = default;
    // Second construction phase; create() hands back nothing when it fails.
    virtual bool init() { return true; }

protected:
    // Lets subclasses react to a content size, colour or flip change.
    virtual void onTransformChanged() {}

    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _scaleX = 1, _scaleY = 1;
    float _rotation = 0;
    bool _ignoreAnchor = false;
    bool _visible = true;
    std::uint8_t _opacity = 255;
    Color3B _color;
    bool _flipX = false, _flipY = false;
    int _zOrder = 0;
    int _tag = kNodeTagInvalid;
    // Arrival stamp: keeps equal z-orders in the order children were added.
    std::uint64_t _arrival = 0;
    bool _running = false;
    bool _childrenDirty = false;
    Node* _parent = nullptr;
    std::vector<RefPtr<Node>> _children;

private:
    void insertChild(Node* child, int zOrder, int tag);
    void detachChild(std::size_t index, bool cleanup);
};

// The usual create(): allocate, init(), and hand back a holder (empty when init fails).
template <class T> RefPtr<T> createNode() {
    RefPtr<T> node(new T());
    if (!node->init()) {
        return nullptr;
    }
    return node;
}

} // namespace engine
