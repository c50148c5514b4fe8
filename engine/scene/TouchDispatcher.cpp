// TouchDispatcher — handlers removed during a dispatch are only marked; the sweep after it frees them.
#include "engine/scene/TouchDispatcher.h"

#include <algorithm>
#include <set>

namespace engine {

// Routes each touch from begin to end through a list of handlers sorted by priority. A begin is
// offered to the handlers in turn, and those that accept record its id in `claimed`; moves, ends
// and cancels all pass through follow, which serves only claimants. _walking counts the dispatches
// in progress, nested ones included. While it is above zero the list may grow but is neither
// reordered nor shrunk, so a callback can change registrations while the walks go on by index.
struct TouchDispatcher::Handler {
    TouchDelegate* delegate = nullptr;
    int priority = 0;
    bool swallows = false;
    bool dead = false;
    std::uint64_t arrival = 0;
    std::set<int> claimed;
};

TouchDispatcher::TouchDispatcher() = default;
TouchDispatcher::~TouchDispatcher() = default;

// Skips dead entries, so a delegate removed and added again within one dispatch gets a fresh
// entry, with a new arrival and no claims.
TouchDispatcher::Handler* TouchDispatcher::find(TouchDelegate* d) const {
    for (const auto& h : _handlers) {
        if (!h->dead && h->delegate == d) {
            return h.get();
        }
    }
    return nullptr;
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows) {
    if (!delegate) {
        return;
    }
    // Updating in place keeps the arrival number and the claims, so the delegate holds its place
    // among equal priorities and the touches it is following.
    if (Handler* h = find(delegate)) {
        h->priority = priority;
        h->swallows = swallows;
        _sorted = false;
        return;
    }
    auto h = std::make_unique<Handler>();
    h->delegate = delegate;
    h->priority = priority;
    h->swallows = swallows;
    h->arrival = ++_arrival;
    _handlers.push_back(std::move(h));
    _sorted = false;
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (Handler* h = find(delegate)) {
        h->dead = true;
        // Cleared at once because the delegate may be destroyed before the sweep; walks test
        // `dead` before using the pointer.
        h->delegate = nullptr;
        if (_walking == 0) {
            sweep();
        }
    }
}

void TouchDispatcher::removeAllDelegates() {
    for (auto& h : _handlers) {
        h->dead = true;
        h->delegate = nullptr;
    }
    if (_walking == 0) {
        sweep();
    }
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
    if (Handler* h = find(delegate)) {
        h->priority = priority;
        _sorted = false;
    }
}

bool TouchDispatcher::hasDelegate(TouchDelegate* delegate) const {
    return find(delegate) != nullptr;
}

std::size_t TouchDispatcher::getDelegateCount() const {
    return static_cast<std::size_t>(
        std::count_if(_handlers.begin(), _handlers.end(), [](const auto& h) { return !h->dead; }));
}

std::vector<TouchDelegate*> TouchDispatcher::getDelegatesInOrder() const {
    std::vector<const Handler*> live;
    for (const auto& h : _handlers) {
        if (!h->dead) {
            live.push_back(h.get());
        }
    }
    // The list is sorted lazily (and never during a walk): sort the copy the same way.
    std::stable_sort(live.begin(), live.end(), [](const Handler* a, const Handler* b) {
        return a->priority != b->priority ? a->priority < b->priority : a->arrival < b->arrival;
    });
    std::vector<TouchDelegate*> out;
    out.reserve(live.size());
    for (const Handler* h : live) {
        out.push_back(h->delegate);
    }
    return out;
}

void TouchDispatcher::sweep() {
    std::erase_if(_handlers, [](const std::unique_ptr<Handler>& h) { return h->dead; });
}

void TouchDispatcher::sortHandlers() {
    // Reordering under a walk would make its index skip one handler or serve another twice;
    // _sorted stays false, so a later dispatch sorts instead.
    if (_sorted || _walking > 0) {
        return;
    }
    std::stable_sort(_handlers.begin(), _handlers.end(), [](const auto& a, const auto& b) {
        // With (priority, arrival) pairs (0, 1), (0, 2) and (-1, 3), the order becomes arrivals 3,
        // 1, 2.
        return a->priority != b->priority ? a->priority < b->priority : a->arrival < b->arrival;
    });
    _sorted = true;
}

void TouchDispatcher::touchBegan(int id, Vec2 location) {
    if (!_dispatchEvents) {
        return;
    }
    // A begin for a touch that never ended: finish the old one first so no handler keeps it.
    if (_touches.count(id)) {
        touchCancelled(id, location);
    }
    RefPtr<Touch> touch = makeRef<Touch>(id, location);
    _touches[id] = touch;
    sortHandlers();
    ++_walking;
    // Handlers registered during this walk join from the next touch on.
    std::size_t count = _handlers.size();
    // An index survives the reallocation that a registration inside a callback can cause, and h
    // stays valid because each Handler has its own heap allocation.
    for (std::size_t i = 0; i < count; ++i) {
        Handler* h = _handlers[i].get();
        if (h->dead) {
            continue;
        }
        if (h->delegate->onTouchBegan(touch)) {
            if (!h->dead) {
                h->claimed.insert(id);
            }
            if (h->swallows) {
                break;
            }
        }
    }
    --_walking;
    if (_walking == 0) {
        sweep();
    }
}

// Ignores ids with no live touch, such as one whose begin was dropped while dispatching was off.
// That switch is not checked here, so touches already begun still get their moves and end.
void TouchDispatcher::follow(int id, Vec2 location, Phase phase) {
    auto it = _touches.find(id);
    if (it == _touches.end()) {
        return;
    }
    // This reference keeps the touch alive through the callbacks after its map entry is erased.
    RefPtr<Touch> touch = it->second;
    if (phase == Phase::Moved) {
        touch->moveTo(location);
    } else {
        // The final position counts as a move too: a touch last at x 10 that ends at x 14 reports
        // a delta of 4.
        touch->moveTo(location);
        _touches.erase(it);
    }
    sortHandlers();
    ++_walking;
    std::size_t count = _handlers.size();
    for (std::size_t i = 0; i < count; ++i) {
        Handler* h = _handlers[i].get();
        if (h->dead || !h->claimed.count(id)) {
            continue;
        }
        if (phase != Phase::Moved) {
            // Released before the callback, so a claim made by a new touch with the same id inside
            // it is not wiped out.
            h->claimed.erase(id);
        }
        // Read before the callback, which may register the delegate again with another setting.
        bool swallows = h->swallows;
        switch (phase) {
        case Phase::Moved:
            h->delegate->onTouchMoved(touch);
            break;
        case Phase::Ended:
            h->delegate->onTouchEnded(touch);
            break;
        case Phase::Cancelled:
            h->delegate->onTouchCancelled(touch);
            break;
        }
        if (swallows) {
            break;
        }
    }
    --_walking;
    if (_walking == 0) {
        sweep();
    }
}

void TouchDispatcher::touchMoved(int id, Vec2 location) {
    follow(id, location, Phase::Moved);
}
void TouchDispatcher::touchEnded(int id, Vec2 location) {
    follow(id, location, Phase::Ended);
}
void TouchDispatcher::touchCancelled(int id, Vec2 location) {
    follow(id, location, Phase::Cancelled);
}

void TouchDispatcher::cancelAll() {
    // Works from a copy because each cancel erases from _touches; an id that a callback has
    // already finished is ignored by follow.
    std::vector<std::pair<int, Vec2>> live;
    for (auto& [id, t] : _touches) {
        live.emplace_back(id, t->getLocation());
    }
    for (auto& [id, p] : live) {
        touchCancelled(id, p);
    }
}

} // namespace engine
