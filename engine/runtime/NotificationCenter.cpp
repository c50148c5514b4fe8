// NotificationCenter — observers kept in registration order; a post walks a snapshot of them.
#include "engine/runtime/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter center;
    return &center;
}

void NotificationCenter::resetForTesting() {
    // Cleared rather than destroyed, so a reset from inside a handler leaves the running post intact.
    getInstance()->removeWhere([](const Observer&) { return true; });
}

void NotificationCenter::addObserver(void* target, const std::string& name, Handler handler) {
    if (!handler) {
        return;
    }
    for (const auto& o : _observers) {
        if (o->target == target && o->name == name) {
            return;
        }
    }
    auto o = std::make_shared<Observer>();
    o->target = target;
    o->name = name;
    o->handler = std::move(handler);
    _observers.push_back(std::move(o));
}

void NotificationCenter::removeObserver(void* target, const std::string& name) {
    removeWhere([&](const Observer& o) { return o.target == target && o.name == name; });
}

void NotificationCenter::removeAllObservers(void* target) {
    removeWhere([&](const Observer& o) { return o.target == target; });
}

void NotificationCenter::removeWhere(const std::function<bool(const Observer&)>& match) {
    // The flag tells a post in progress (which holds its own copies) to skip the observer.
    std::erase_if(_observers, [&](const std::shared_ptr<Observer>& o) {
        if (match(*o)) {
            o->removed = true;
            return true;
        }
        return false;
    });
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (const auto& o : _observers) {
        if (o->name == name) {
            snapshot.push_back(o);
        }
    }
    for (const auto& o : snapshot) {
        // The snapshot keeps each observer (and its handler) alive even if a handler removes it.
        if (!o->removed) {
            o->handler(object);
        }
    }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<std::size_t>(
        std::count_if(_observers.begin(), _observers.end(), [&](const auto& o) { return o->name == name; }));
}

} // namespace engine
