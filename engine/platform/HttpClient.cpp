// HttpClient — a bounded queue drained by one worker that drives curl's multi interface in short polls,
// so a stop request is seen within a poll interval even while a server keeps a request hanging.
#include "engine/platform/HttpClient.h"

#include "engine/base/Log.h"
#include "engine/runtime/MainThreadQueue.h"

#include <atomic>
#include <condition_variable>
#include <curl/curl.h>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {

namespace {

// How long the worker waits on sockets before it looks at the stop flag again.
constexpr int kPollMs = 50;
// A reply larger than this is cut off: the game only ever expects short answers.
constexpr std::size_t kMaxReplyBytes = 8u << 20;

void ensureCurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string body;
    bool truncated = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > kMaxReplyBytes) {
        t->truncated = true;
        return 0; // makes curl fail the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

} // namespace

struct HttpClient::Impl {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<HttpRequest> queue;
    std::size_t maxQueue = 64;
    int connectTimeoutSec = 10;
    int totalTimeoutSec = 30;
    bool stopping = false;
    std::atomic<bool> stopFlag{false};
    // Replies already posted to the engine thread check this, so none reaches a receiver after shutdown.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    CURLM* multi = nullptr; // owned by the worker; curl_multi_wakeup is the one call made from outside
    std::mutex multiMutex;
    std::thread worker;

    void run();
    // Performs one request; false when it was abandoned because of shutdown.
    bool perform(const HttpRequest& request, HttpResponse& response, int connectSec, int totalSec);
    void interrupt() {
        std::lock_guard lock(multiMutex);
        if (multi) {
            curl_multi_wakeup(multi);
        }
    }
};

void HttpClient::Impl::run() {
    {
        std::lock_guard lock(multiMutex);
        multi = curl_multi_init();
    }
    for (;;) {
        HttpRequest request;
        int connectSec = 0;
        int totalSec = 0;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (stopping) {
                break;
            }
            request = std::move(queue.front());
            queue.pop_front();
            connectSec = connectTimeoutSec;
            totalSec = totalTimeoutSec;
        }
        HttpResponse response;
        response.tag = request.tag;
        if (!perform(request, response, connectSec, totalSec)) {
            break;
        }
        if (!request.callback || stopFlag.load()) {
            continue;
        }
        MainThreadQueue::getInstance()->post(
            [alive = alive, callback = std::move(request.callback), response = std::move(response)] {
                if (alive->load()) {
                    callback(response);
                }
            });
    }
    std::lock_guard lock(multiMutex);
    curl_multi_cleanup(multi);
    multi = nullptr;
}

bool HttpClient::Impl::perform(const HttpRequest& request, HttpResponse& response, int connectSec,
                               int totalSec) {
    CURL* easy = curl_easy_init();
    if (!easy || !multi) {
        if (easy) {
            curl_easy_cleanup(easy);
        }
        response.errorBuffer = "could not start a transfer";
        return true;
    }
    Transfer transfer;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    for (const auto& h : request.headers) {
        headers = curl_slist_append(headers, h.c_str());
    }
    // Bodies go out at once; waiting for "100 Continue" would only add a second of delay.
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Only web addresses: a URL from settings must not read local files or speak other protocols.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectSec) * 1000L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(totalSec) * 1000L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    if (request.type == HttpRequest::Type::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }

    curl_multi_add_handle(multi, easy);
    bool abandoned = false;
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        if (stopFlag.load()) {
            abandoned = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                result = msg->data.result;
                done = true;
            }
        }
        if (!done) {
            curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
        }
    }
    if (!abandoned) {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.responseCode);
        response.body = std::move(transfer.body);
        if (result != CURLE_OK) {
            response.errorBuffer = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
            if (transfer.truncated) {
                response.errorBuffer = "reply too large";
            }
        } else if (response.responseCode < 200 || response.responseCode >= 300) {
            response.errorBuffer = "HTTP status " + std::to_string(response.responseCode);
        } else {
            response.succeed = true;
        }
        if (!response.succeed) {
            ELOG_DEBUG("HttpClient: %s failed: %s", request.url.c_str(), response.errorBuffer.c_str());
        }
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    return !abandoned;
}

HttpClient::HttpClient() : _impl(std::make_unique<Impl>()) {
    ensureCurlGlobalInit();
    _impl->worker = std::thread([impl = _impl.get()] { impl->run(); });
}

HttpClient::~HttpClient() {
    _impl->alive->store(false);
    {
        std::lock_guard lock(_impl->mutex);
        _impl->stopping = true;
        if (!_impl->queue.empty()) {
            ELOG("HttpClient: dropped %zu queued requests at shutdown", _impl->queue.size());
        }
        _impl->queue.clear();
    }
    _impl->stopFlag.store(true);
    _impl->wake.notify_all();
    _impl->interrupt();
    if (_impl->worker.joinable()) {
        _impl->worker.join();
    }
}

bool HttpClient::send(HttpRequest request) {
    std::lock_guard lock(_impl->mutex);
    if (_impl->stopping) {
        return false;
    }
    if (!enqueue(_impl->queue, _impl->maxQueue, request)) {
        return false;
    }
    _impl->wake.notify_one();
    return true;
}

void HttpClient::setTimeoutForConnect(int seconds) {
    std::lock_guard lock(_impl->mutex);
    _impl->connectTimeoutSec = seconds > 0 ? seconds : 10;
}

void HttpClient::setTimeoutForRead(int seconds) {
    std::lock_guard lock(_impl->mutex);
    _impl->totalTimeoutSec = seconds > 0 ? seconds : 30;
}

void HttpClient::setMaxQueueSize(std::size_t n) {
    std::lock_guard lock(_impl->mutex);
    _impl->maxQueue = n;
}

} // namespace engine
