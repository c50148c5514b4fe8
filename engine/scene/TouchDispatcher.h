// TouchDispatcher — hands touches to targeted handlers by priority; claiming and swallowing.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Touch.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace engine {

// Implemented by whatever wants touches (layers). Returning true from onTouchBegan claims the touch:
// the handler then receives its moves and its end.
class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    virtual bool onTouchBegan(Touch* touch) = 0;
    virtual void onTouchMoved(Touch*) {}
    virtual void onTouchEnded(Touch*) {}
    virtual void onTouchCancelled(Touch*) {}
};

class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();

    // Lower priority numbers are served first; equal priorities in registration order. A swallowing
    // handler hides the touches it claims from the handlers after it. Registering again updates both.
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    void setPriority(int priority, TouchDelegate* delegate);
    bool hasDelegate(TouchDelegate* delegate) const;
    std::size_t getDelegateCount() const;
    // The live handlers in the order a new touch would reach them.
    std::vector<TouchDelegate*> getDelegatesInOrder() const;

    // While off (during scene transitions) new touches are ignored.
    void setDispatchEvents(bool on) { _dispatchEvents = on; }
    bool isDispatchEvents() const { return _dispatchEvents; }

    // Feed from the host, positions in world design units.
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);
    // Cancels every live touch (the app went to the background).
    void cancelAll();

private:
    struct Handler;
    enum class Phase { Moved, Ended, Cancelled };
    std::vector<std::unique_ptr<Handler>> _handlers;
    std::map<int, RefPtr<Touch>> _touches;
    std::uint64_t _arrival = 0;
    int _walking = 0;
    bool _dispatchEvents = true;
    bool _sorted = true;

    Handler* find(TouchDelegate* d) const;
    void sortHandlers();
    void sweep();
    void follow(int id, Vec2 location, Phase phase);
};

} // namespace engine
