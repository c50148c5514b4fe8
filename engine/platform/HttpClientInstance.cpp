// HttpClient — the one client of the process, whichever way it sends (libcurl, or the browser's fetch).
#include "engine/platform/HttpClient.h"

#include "engine/runtime/MainThreadQueue.h"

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

} // namespace engine
