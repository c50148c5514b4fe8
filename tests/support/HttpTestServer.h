// HttpTestServer — a tiny HTTP/1.1 server on 127.0.0.1 that tests start to see what the game sends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fizzlark_test {

// One request as it arrived on the wire.
struct RecordedRequest {
    std::string method;                                       // "GET", "POST", ...
    std::string target;                                       // path and query, "/logPc.d?a=splitData"
    std::vector<std::pair<std::string, std::string>> headers; // in arrival order, names as sent
    std::string body;

    // Value of the first header with this name (case-insensitive), "" when absent.
    std::string header(const std::string& name) const;
};

// What the server answers.
struct HttpTestReply {
    int status = 200;
    std::string body = "ok";
    std::string contentType = "text/plain";
};

// Serves loopback connections on its own thread. Every loop is bounded: the server accepts at most
// maxConnections, holds a request to at most 1 MiB, and stops by itself after maxLifetime, so a test
// that forgets it never hangs. The destructor stops it.
class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Binds 127.0.0.1 on a free port and starts serving; false (with a message on stderr) on failure.
    bool start();
    // Closes every connection and joins the thread; safe to call twice.
    void stop();
    bool isRunning() const;

    int port() const { return _port; }
    // "http://127.0.0.1:PORT" + pathAndQuery.
    std::string url(const std::string& pathAndQuery = "/") const;

    // The answer given to every later request (default 200 "ok").
    void setReply(HttpTestReply reply);
    // Computes the answer per request instead; runs on the server thread.
    void setHandler(std::function<HttpTestReply(const RecordedRequest&)> handler);
    // When on, requests are read and recorded but never answered; connections stay open until stop.
    void setNeverAnswer(bool on);
    // Delay before each answer (to keep a request in flight for a while).
    void setReplyDelay(std::chrono::milliseconds delay);
    // Limits; set before start().
    void setMaxConnections(std::size_t n) { _maxConnections = n; }
    void setMaxLifetime(std::chrono::milliseconds t) { _maxLifetime = t; }

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    // Connections accepted so far (a request need not have arrived on them).
    std::size_t connectionCount() const;
    // Waits until at least n requests were recorded; false on timeout.
    bool waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const;
    bool waitForConnections(std::size_t n, std::chrono::milliseconds timeout) const;

    // A loopback port that nothing listens on right now (bound, then closed), for refused connections.
    static int unusedPort();

private:
    struct Connection;
    void run();
    // Parses a complete request out of the connection's buffer; false while more bytes are needed.
    bool parseRequest(Connection& c);
    void answer(Connection& c);

    int _listenFd = -1;
    int _wakeFds[2] = {-1, -1};
    int _port = 0;
    std::size_t _maxConnections = 256;
    std::chrono::milliseconds _maxLifetime{60000};
    std::thread _thread;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    bool _running = false;
    bool _stopRequested = false;
    HttpTestReply _reply;
    std::function<HttpTestReply(const RecordedRequest&)> _handler;
    bool _neverAnswer = false;
    std::chrono::milliseconds _replyDelay{0};
    std::vector<RecordedRequest> _requests;
    std::size_t _connections = 0;
};

} // namespace fizzlark_test
