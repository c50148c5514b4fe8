// NotificationCenter — named broadcasts from one part of the game to whoever listens, on the engine thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Ref;

class NotificationCenter {
public:
    using Handler = std::function<void(Ref*)>;

    static NotificationCenter* getInstance();
    // Drops every observer (between tests, or when the game restarts).
    static void resetForTesting();

    // Registers handler for notifications called name; a second registration of the same target and name
    // is ignored, so a screen that re-enters does not hear everything twice.
    void addObserver(void* target, const std::string& name, Handler handler);
    void removeObserver(void* target, const std::string& name);
    void removeAllObservers(void* target);
    // Calls every observer of name with object (may be null). Observers added by a handler hear only later
    // posts; observers removed by a handler are not called any more, even in this post.
    void postNotification(const std::string& name, Ref* object = nullptr);
    // How many observers listen to name.
    std::size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        void* target = nullptr;
        std::string name;
        Handler handler;
        bool removed = false;
    };
    void removeWhere(const std::function<bool(const Observer&)>& match);

    std::vector<std::shared_ptr<Observer>> _observers;
};

} // namespace engine
