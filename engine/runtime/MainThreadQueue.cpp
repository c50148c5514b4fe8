// MainThreadQueue — a locked list swapped out whole at each drain.
#include "engine/runtime/MainThreadQueue.h"

namespace engine {

// Collects tasks under a mutex and runs each batch in posting order on the draining thread.
MainThreadQueue* MainThreadQueue::getInstance() {
    static MainThreadQueue queue;
    return &queue;
}

void MainThreadQueue::post(std::function<void()> task) {
    std::lock_guard lock(_mutex);
    _tasks.push_back(std::move(task));
}

std::size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> tasks;
    {
        // Released before the tasks run, so a task can itself call post() without deadlocking.
        std::lock_guard lock(_mutex);
        tasks.swap(_tasks);
    }
    for (auto& t : tasks) {
        t();
    }
    return tasks.size();
}

void MainThreadQueue::clear() {
    std::lock_guard lock(_mutex);
    _tasks.clear();
}

} // namespace engine
