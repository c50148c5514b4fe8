// HttpClient — posts requests on one worker thread (libcurl); replies arrive on the engine thread.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct HttpResponse {
    bool succeed = false;    // transport worked and the status was 2xx
    long responseCode = 0;   // HTTP status, 0 when no answer came
    std::string body;        // reply body
    std::string errorBuffer; // why it failed, when it did
    std::string tag;         // the request's tag
};

struct HttpRequest {
    enum class Type { Get, Post };
    Type type = Type::Post;
    std::string url;
    std::string body;                 // sent as-is for Post
    std::vector<std::string> headers; // "Name: value" lines
    std::string tag;
    // Runs on the engine thread (through the MainThreadQueue) once the request is done.
    std::function<void(const HttpResponse&)> callback;
};

class HttpClient {
public:
    static HttpClient* getInstance();
    // Stops the worker (waiting at most for the running request's timeout) and drops queued requests.
    static void destroyInstance();

    // Queues a request; false (and the callback is never called) when the queue is full or the
    // client is shutting down. Never blocks the frame.
    bool send(HttpRequest request);
    void setTimeoutForConnect(int seconds);
    void setTimeoutForRead(int seconds); // total time of one request
    // Most requests waiting at once; further sends are refused.
    void setMaxQueueSize(std::size_t n);

    ~HttpClient();

private:
    HttpClient();
    struct Impl;
    std::unique_ptr<Impl> _impl;
    // Puts `request` at the back of `queue` unless it already holds `maxQueue`, when the refusal is logged.
    static bool enqueue(std::deque<HttpRequest>& queue, std::size_t maxQueue, HttpRequest& request);
};

} // namespace engine
