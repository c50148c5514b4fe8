// HttpClient — the browser's form: requests go out through the page's fetch one at a time, from a bounded
// queue, and their replies come back between frames; the frame never waits on the network and no thread
// is needed.
#include "engine/platform/HttpClient.h"

#include "engine/base/Log.h"
#include "engine/runtime/MainThreadQueue.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <deque>
#include <optional>
#include <vector>

namespace engine {

namespace {

// A reply larger than this is not handed on: the game only ever expects short answers.
constexpr std::size_t kMaxReplyBytes = 8u << 20;

} // namespace

struct HttpClient::Impl {
    std::deque<HttpRequest> queue;
    std::size_t maxQueue = 64;
    int connectTimeoutSec = 10;
    int totalTimeoutSec = 30;
    // The request on the wire, and what its fetch reads from memory while it starts.
    std::optional<HttpRequest> current;
    emscripten_fetch_t* fetch = nullptr;
    std::vector<std::string> headerStrings;
    std::vector<const char*> headerPointers;
    // Replies already posted to the frame check this, so none reaches a receiver after shutdown.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    void startNext();
    void finish(emscripten_fetch_t* f);
    static void onDone(emscripten_fetch_t* f) { static_cast<Impl*>(f->userData)->finish(f); }
};

void HttpClient::Impl::startNext() {
    if (fetch || queue.empty()) {
        return;
    }
    current = std::move(queue.front());
    queue.pop_front();
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, current->type == HttpRequest::Type::Post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // The browser has one time limit for the whole request; connecting is part of it.
    attr.timeoutMSecs = static_cast<unsigned long>(totalTimeoutSec) * 1000ul;
    headerStrings.clear();
    headerPointers.clear();
    for (const std::string& h : current->headers) {
        const auto colon = h.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        headerStrings.push_back(h.substr(0, colon));
        const auto valueStart = h.find_first_not_of(' ', colon + 1);
        headerStrings.push_back(valueStart == std::string::npos ? "" : h.substr(valueStart));
    }
    for (const std::string& s : headerStrings) {
        headerPointers.push_back(s.c_str());
    }
    headerPointers.push_back(nullptr);
    attr.requestHeaders = headerPointers.data();
    if (current->type == HttpRequest::Type::Post) {
        attr.requestData = current->body.data();
        attr.requestDataSize = current->body.size();
    }
    attr.userData = this;
    attr.onsuccess = &Impl::onDone;
    attr.onerror = &Impl::onDone;
    fetch = emscripten_fetch(&attr, current->url.c_str());
}

void HttpClient::Impl::finish(emscripten_fetch_t* f) {
    HttpResponse response;
    response.tag = current->tag;
    response.responseCode = f->status;
    if (f->status == 0) {
        response.errorBuffer = "no answer (network error, refused by the browser, or timed out)";
    } else if (static_cast<std::size_t>(f->numBytes) > kMaxReplyBytes) {
        response.errorBuffer = "reply too large";
    } else {
        response.body.assign(f->data ? f->data : "", static_cast<std::size_t>(f->numBytes));
        if (f->status < 200 || f->status >= 300) {
            response.errorBuffer = "HTTP status " + std::to_string(f->status);
        } else {
            response.succeed = true;
        }
    }
    if (!response.succeed) {
        ELOG_DEBUG("HttpClient: %s failed: %s", current->url.c_str(), response.errorBuffer.c_str());
    }
    emscripten_fetch_close(f);
    fetch = nullptr;
    if (current->callback) {
        MainThreadQueue::getInstance()->post(
            [alive = alive, callback = std::move(current->callback), response = std::move(response)] {
                if (*alive) {
                    callback(response);
                }
            });
    }
    current.reset();
    startNext();
}

HttpClient::HttpClient() : _impl(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
    *_impl->alive = false;
    if (!_impl->queue.empty()) {
        ELOG("HttpClient: dropped %zu queued requests at shutdown", _impl->queue.size());
    }
    _impl->queue.clear();
    if (_impl->fetch) {
        // Closing a fetch still on the wire aborts it; its callbacks are not called after that.
        emscripten_fetch_close(_impl->fetch);
        _impl->fetch = nullptr;
    }
}

bool HttpClient::send(HttpRequest request) {
    if (!*_impl->alive) {
        return false;
    }
    if (!enqueue(_impl->queue, _impl->maxQueue, request)) {
        return false;
    }
    _impl->startNext();
    return true;
}

void HttpClient::setTimeoutForConnect(int seconds) {
    _impl->connectTimeoutSec = seconds > 0 ? seconds : 10;
}

void HttpClient::setTimeoutForRead(int seconds) {
    _impl->totalTimeoutSec = seconds > 0 ? seconds : 30;
}

void HttpClient::setMaxQueueSize(std::size_t n) {
    _impl->maxQueue = n;
}

} // namespace engine
