// Scheduler — per-frame updates and named timers of nodes, safe to change while it is running them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Advances every update and timer by dt: updates first (in registration order), then timers.
    void update(float dt);

    // Per-frame callback of a target; registering again replaces the callback.
    void scheduleUpdate(const void* target, std::function<void(float)> fn, bool paused);
    void unscheduleUpdate(const void* target);

    // A named timer. interval 0 fires every frame; repeat counts firings after the first; delay comes
    // before the first. A timer fires as many times as the elapsed time covers, so a long frame does not
    // lose firings. Re-scheduling an existing key updates its settings and restarts its clock.
    void schedule(const void* target, const std::string& key, std::function<void(float)> fn, float interval,
                  unsigned int repeat, float delay, bool paused);
    void unschedule(const void* target, const std::string& key);
    bool isScheduled(const void* target, const std::string& key) const;
    // Removes the target's timers and its update.
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Timers and updates alive (not counting those removed during this frame's walk).
    std::size_t getTimerCount() const;

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> _entries;
    std::vector<std::unique_ptr<Entry>> _pending; // added during a walk
    // Live entries of each target, for lookups by target.
    std::unordered_map<const void*, std::vector<Entry*>> _byTarget;
    bool _walking = false;
    Entry* _current = nullptr; // the entry whose callback is running
    bool _needsCompaction = false;

    Entry* find(const void* target, const std::string& key, bool isUpdate) const;
    void kill(Entry* e);
    void compact();
};

} // namespace engine
