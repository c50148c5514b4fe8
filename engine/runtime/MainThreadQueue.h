// MainThreadQueue — work posted from other threads, run on the engine thread at the frame start.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    static MainThreadQueue* getInstance();
    // Thread-safe; the task runs at the next drain() on the engine thread.
    void post(std::function<void()> task);
    // Runs every task posted so far (tasks posted while draining wait for the next drain).
    // Returns how many ran.
    std::size_t drain();
    // Drops pending tasks without running them.
    void clear();

private:
    std::mutex _mutex;
    std::vector<std::function<void()>> _tasks;
};

} // namespace engine
