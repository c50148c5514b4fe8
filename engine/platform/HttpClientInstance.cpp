// HttpClient — the one client of the process, whichever way it sends (libcurl, or the browser's fetch).
#include "engine/platform/HttpClient.h"

#include "engine/base/Log.h"
#include "engine/runtime/MainThreadQueue.h"

#include <utility>

namespace engine {

namespace {

std::unique_ptr<HttpClient>& instanceSlot() {
    // The queue is made first so that it is destroyed last: a client still alive at process exit may post a
    // final reply while it stops.
    MainThreadQueue::getInstance();
    static std::unique_ptr<HttpClient> instance;
    return instance;
}

} // namespace

HttpClient* HttpClient::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new HttpClient());
    }
    return slot.get();
}

void HttpClient::destroyInstance() {
    instanceSlot().reset();
}

bool HttpClient::enqueue(std::deque<HttpRequest>& queue, std::size_t maxQueue, HttpRequest& request) {
    if (queue.size() >= maxQueue) {
        ELOG_WARN("HttpClient: queue full (%zu waiting), refused %s", queue.size(), request.url.c_str());
        return false;
    }
    queue.push_back(std::move(request));
    return true;
}

} // namespace engine
