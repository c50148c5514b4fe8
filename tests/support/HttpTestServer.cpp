// HttpTestServer — one poll loop over the listening socket, a wake pipe and every open connection.
#include "support/HttpTestServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fizzlark_test {

namespace {

// Serves HTTP requests to tests from one background thread. run() accepts connections, appends
// received bytes to the buffer of each one, and calls parseRequest() after each read until a
// request is complete. That request is recorded and waiting tests are woken; a later pass of the
// loop calls answer() and closes the socket, so a connection carries one request. The connection
// list belongs to the loop alone, while settings, recorded requests and counters are shared with
// the test thread under _mutex. stop() raises a flag, writes to the wake pipe and joins before it
// closes the descriptors.
constexpr std::size_t kMaxRequestBytes = 1 << 20;
// How long one connection may take to deliver its request before it is dropped.
constexpr auto kRequestDeadline = std::chrono::seconds(10);

using Clock = std::chrono::steady_clock;

// Equal sizes are required first, because the comparison covers only a.size() bytes and would
// otherwise accept "Expect" for "Expected".
bool iequals(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    std::size_t e = s.find_last_not_of(" \t\r");
    // For " 12 \r", b is 1 and e is 2, which gives "12". For a lone "\r", b is 0 and e is npos, so
    // the length wraps to 0 and the result is empty.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

const char* reasonFor(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

void sendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    // Bounded: a peer that stops reading makes send fail or time out (SO_SNDTIMEO below).
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // would end the test process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        // A signal only interrupts the call, so it is retried. Any other failure drops the rest of
        // the data silently; the callers learn nothing of it.
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

// Decodes a chunked body from buf starting at pos; false while incomplete. Sets bad on malformed input.
bool decodeChunked(const std::string& buf, std::size_t pos, std::string& out, bool& bad) {
    // Each call decodes again from the start of the body, so output left by an earlier incomplete
    // attempt must go. Example: "3\r\nabc\r\n0\r\n\r\n" from 0 reads size 3, copies the bytes at 3
    // to 5, moves to 8, reads size 0 and finds the closing line at 11.
    out.clear();
    for (int guard = 0; guard < 100000; ++guard) {
        std::size_t lineEnd = buf.find("\r\n", pos);
        if (lineEnd == std::string::npos) {
            return false;
        }
        char* end = nullptr;
        std::string sizeText = buf.substr(pos, lineEnd - pos);
        // Parsing stops at the first character that is not a hex digit, so a chunk extension is
        // ignored: "1a;x=1" gives 26.
        unsigned long size = std::strtoul(sizeText.c_str(), &end, 16);
        if (end == sizeText.c_str()) {
            bad = true;
            return false;
        }
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailers end with an empty line.
            return buf.find("\r\n", pos) != std::string::npos;
        }
        // The 2 extra bytes are the line break that follows the chunk data; the chunk is taken
        // only once that has arrived too.
        if (buf.size() < pos + size + 2) {
            return false;
        }
        out.append(buf, pos, size);
        pos += size + 2;
    }
    // Reached only when the chunk count hits the loop's cap, which is treated as malformed input.
    bad = true;
    return false;
}

} // namespace

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [k, v] : headers) {
        if (iequals(k, name)) {
            return v;
        }
    }
    return {};
}

struct HttpTestServer::Connection {
    // -1 marks a closed connection; run() erases such entries at the start of its next pass.
    int fd = -1;
    std::string buffer;
    RecordedRequest request;
    bool headersParsed = false;
    // Offset into buffer, which keeps the headers in front of the body.
    std::size_t bodyStart = 0;
    std::size_t contentLength = 0;
    bool chunked = false;
    bool continueSent = false;
    bool complete = false;
    bool failed = false;
    Clock::time_point acceptedAt;
    // Set when the request completes and meaningful only from then on.
    Clock::time_point answerAt;
};

HttpTestServer::HttpTestServer() = default;

HttpTestServer::~HttpTestServer() {
    stop();
}

bool HttpTestServer::start() {
    // A thread that ended by its own lifetime limit is still joinable, so stop() must come before
    // a new start().
    if (_thread.joinable()) {
        return true;
    }
    _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listenFd < 0) {
        std::perror("HttpTestServer socket");
        return false;
    }
    int one = 1;
    ::setsockopt(_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below writes the chosen one back into
    // addr.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // The pipe comes last in the chain, so on failure the listening socket is the only descriptor
    // to close.
    if (::bind(_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(_listenFd, 64) != 0 ||
        ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(_wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("HttpTestServer bind/listen");
        ::close(_listenFd);
        _listenFd = -1;
        return false;
    }
    _port = ntohs(addr.sin_port);
    {
        // Set before the thread exists, so isRunning() need not wait for it to get going. Clearing
        // the stop flag allows a restart after stop(); recorded requests and counters carry over.
        std::lock_guard lock(_mutex);
        _running = true;
        _stopRequested = false;
    }
    _thread = std::thread([this] { run(); });
    return true;
}

// Must not be called from a handler, since that runs on the very thread being joined.
void HttpTestServer::stop() {
    {
        // The flag is raised before the wake byte is written, so a loop woken by the byte is sure
        // to see it.
        std::lock_guard lock(_mutex);
        _stopRequested = true;
    }
    if (_wakeFds[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(_wakeFds[1], &c, 1);
    }
    // The loop polls these descriptors, so they may be closed only after it has ended.
    if (_thread.joinable()) {
        _thread.join();
    }
    for (int* fd : {&_listenFd, &_wakeFds[0], &_wakeFds[1]}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

bool HttpTestServer::isRunning() const {
    std::lock_guard lock(_mutex);
    return _running;
}

std::string HttpTestServer::url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(_port) + pathAndQuery;
}

void HttpTestServer::setReply(HttpTestReply reply) {
    std::lock_guard lock(_mutex);
    _reply = std::move(reply);
    // A handler takes precedence in answer(), so one left in place would hide the new reply.
    _handler = nullptr;
}

void HttpTestServer::setHandler(std::function<HttpTestReply(const RecordedRequest&)> handler) {
    std::lock_guard lock(_mutex);
    // An empty function brings back the reply stored by setReply().
    _handler = std::move(handler);
}

void HttpTestServer::setNeverAnswer(bool on) {
    std::lock_guard lock(_mutex);
    // The loop rereads this on each pass, so switching it off releases the requests held so far.
    _neverAnswer = on;
}

void HttpTestServer::setReplyDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(_mutex);
    _replyDelay = delay;
}

std::vector<RecordedRequest> HttpTestServer::requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

std::size_t HttpTestServer::requestCount() const {
    std::lock_guard lock(_mutex);
    return _requests.size();
}

std::size_t HttpTestServer::connectionCount() const {
    std::lock_guard lock(_mutex);
    return _connections;
}

bool HttpTestServer::waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(_mutex);
    // n counts from construction, not from this call, so a total already reached returns at once.
    return _changed.wait_for(lock, timeout, [&] { return _requests.size() >= n; });
}

bool HttpTestServer::waitForConnections(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _connections >= n; });
}

int HttpTestServer::unusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 1;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Port 1 is the fallback when no port can be obtained.
    int port = 1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

bool HttpTestServer::parseRequest(Connection& c) {
    if (!c.headersParsed) {
        std::size_t end = c.buffer.find("\r\n\r\n");
        if (end == std::string::npos) {
            return false;
        }
        std::size_t lineEnd = c.buffer.find("\r\n");
        std::string requestLine = c.buffer.substr(0, lineEnd);
        std::size_t sp1 = requestLine.find(' ');
        // When there is no first space, npos is passed on unchanged; npos + 1 would wrap to 0. For
        // "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
        // 4.
        std::size_t sp2 = requestLine.find(' ', sp1 == std::string::npos ? sp1 : sp1 + 1);
        if (sp1 == std::string::npos || sp2 == std::string::npos) {
            c.failed = true;
            return false;
        }
        c.request.method = requestLine.substr(0, sp1);
        c.request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        std::size_t pos = lineEnd + 2;
        // The last header line ends exactly at end, so the search for a line break succeeds for
        // each line. With no headers, pos starts beyond end and the loop is skipped.
        while (pos < end) {
            std::size_t next = c.buffer.find("\r\n", pos);
            std::string line = c.buffer.substr(pos, next - pos);
            std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                c.request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
            }
            pos = next + 2;
        }
        c.headersParsed = true;
        c.bodyStart = end + 4;
        c.contentLength =
            static_cast<std::size_t>(std::strtoull(c.request.header("Content-Length").c_str(), nullptr, 10));
        c.chunked = iequals(trim(c.request.header("Transfer-Encoding")), "chunked");
        if (c.contentLength > kMaxRequestBytes) {
            c.failed = true;
            return false;
        }
        // A client that sent this header may hold its body back until it sees the interim
        // response.
        if (iequals(c.request.header("Expect"), "100-continue") && !c.continueSent) {
            sendAll(c.fd, "HTTP/1.1 100 Continue\r\n\r\n");
            c.continueSent = true;
        }
    }
    // Chunked encoding wins over Content-Length when both are present.
    if (c.chunked) {
        bool bad = false;
        bool done = decodeChunked(c.buffer, c.bodyStart, c.request.body, bad);
        c.failed = bad;
        return done;
    }
    if (c.buffer.size() < c.bodyStart + c.contentLength) {
        return false;
    }
    c.request.body = c.buffer.substr(c.bodyStart, c.contentLength);
    return true;
}

void HttpTestServer::answer(Connection& c) {
    HttpTestReply reply;
    {
        std::lock_guard lock(_mutex);
        reply = _reply;
    }
    std::function<HttpTestReply(const RecordedRequest&)> handler;
    {
        // The handler is copied under the lock but called without it, so it may call requests() or
        // setReply() on this server; the mutex is not recursive. While it runs, no other
        // connection is served.
        std::lock_guard lock(_mutex);
        handler = _handler;
    }
    if (handler) {
        reply = handler(c.request);
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonFor(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    sendAll(c.fd, out);
}

void HttpTestServer::run() {
    const auto startedAt = Clock::now();
    std::vector<Connection> conns;
    std::size_t accepted = 0;
    char chunk[16384];

    for (;;) {
        bool stopNow = false;
        bool neverAnswer = false;
        std::chrono::milliseconds replyDelay{0};
        {
            // One snapshot per pass, so the lock is not held during network calls.
            std::lock_guard lock(_mutex);
            stopNow = _stopRequested;
            neverAnswer = _neverAnswer;
            replyDelay = _replyDelay;
        }
        const auto now = Clock::now();
        if (stopNow || now - startedAt > _maxLifetime) {
            break;
        }

        // Answer the requests whose delay is over; drop connections that took too long to send theirs.
        for (auto& c : conns) {
            // The deadline below covers only unfinished requests, so one held back by a delay or
            // by never-answer mode is not dropped for its age.
            if (c.complete && !neverAnswer && now >= c.answerAt && c.fd >= 0) {
                answer(c);
                ::close(c.fd);
                c.fd = -1;
            } else if (!c.complete && now - c.acceptedAt > kRequestDeadline && c.fd >= 0) {
                ::close(c.fd);
                c.fd = -1;
            }
        }
        // Must happen before the poll list is built, because entry i there stands for conns[i -
        // 2].
        std::erase_if(conns, [](const Connection& c) { return c.fd < 0; });

        std::vector<pollfd> fds;
        fds.push_back({_wakeFds[0], POLLIN, 0});
        // At the limit the listener keeps its slot with no events requested, so the indexes stay
        // valid. accepted counts every connection ever taken, not those open now.
        fds.push_back({_listenFd, static_cast<short>(accepted < _maxConnections ? POLLIN : 0), 0});
        for (auto& c : conns) {
            fds.push_back({c.fd, POLLIN, 0});
        }
        // Short waits keep delayed answers and the lifetime bound on time.
        int ready = ::poll(fds.data(), fds.size(), 20);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[0].revents & POLLIN) {
            continue; // stop was requested; the top of the loop sees it
        }
        if (fds[1].revents & POLLIN) {
            int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                timeval tv{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
                Connection c;
                c.fd = fd;
                c.acceptedAt = Clock::now();
                // Appending leaves the earlier positions unchanged, so the poll results still
                // match; the new connection is polled from the next pass.
                conns.push_back(std::move(c));
                ++accepted;
                std::lock_guard lock(_mutex);
                ++_connections;
                _changed.notify_all();
            }
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            Connection& c = conns[i - 2];
            ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                // Peer closed (or failed); nothing more to serve on this connection.
                ::close(c.fd);
                c.fd = -1;
                continue;
            }
            if (c.complete) {
                continue; // bytes after the request (keep-alive pipelining) are ignored
            }
            c.buffer.append(chunk, static_cast<std::size_t>(n));
            // The 65536 bytes on top leave room for headers and chunk framing: 1048576 + 65536 =
            // 1114112 in total.
            if (c.buffer.size() > kMaxRequestBytes + 65536) {
                c.failed = true;
            }
            if (parseRequest(c)) {
                c.complete = true;
                c.answerAt = Clock::now() + replyDelay;
                // Recorded before it is answered, so waitForRequests() also works while answers
                // are delayed or withheld.
                std::lock_guard lock(_mutex);
                _requests.push_back(c.request);
                _changed.notify_all();
            }
            if (c.failed) {
                sendAll(c.fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                ::close(c.fd);
                c.fd = -1;
            }
        }
    }

    for (auto& c : conns) {
        if (c.fd >= 0) {
            ::close(c.fd);
        }
    }
    std::lock_guard lock(_mutex);
    _running = false;
    _changed.notify_all();
}

} // namespace fizzlark_test
