// HttpClient tests against a loopback server: exact bodies, delivery on the engine thread, every failure
// reported as one, a bounded queue, and a shutdown that never hangs.
#include "engine/platform/HttpClient.h"
#include "engine/runtime/MainThreadQueue.h"
#include "support/HttpTestServer.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::MainThreadQueue;
using fizzlark_test::HttpTestServer;

namespace {

// The test thread plays the engine thread: replies wait in MainThreadQueue, and callbacks run only
// when a test drains it. Each test starts with no client, an empty queue and a running loopback
// server.
class HttpClientTest : public ::testing::Test {
protected:
    // A callback left over from an earlier test may refer to locals that are gone, so the client
    // and its queued replies are dropped before anything drains.
    void SetUp() override {
        HttpClient::destroyInstance();
        MainThreadQueue::getInstance()->clear();
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        // The client goes first, since one still running could queue another reply after the
        // clear. The server is a member and outlives both steps.
        HttpClient::destroyInstance();
        MainThreadQueue::getInstance()->clear();
    }

    // Runs "frames" (drain + a short sleep) until done() holds or the time is up; true when it held.
    // Also checks that no frame waited on the network (the shortest network wait here is a 1 s timeout; the
    // bound leaves room for a loaded test machine).
    bool runFramesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const auto t0 = std::chrono::steady_clock::now();
            // Callbacks run inside drain(), so done() is asked afterwards and sees a reply
            // delivered in this same frame.
            MainThreadQueue::getInstance()->drain();
            EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms) << "a frame waited";
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    // The callback keeps a reference to out, so out must stay alive until the reply is delivered
    // or can no longer be. An empty out means no reply yet.
    HttpRequest post(const std::string& url, std::optional<HttpResponse>& out) {
        HttpRequest r;
        r.type = HttpRequest::Type::Post;
        r.url = url;
        r.callback = [&out](const HttpResponse& resp) { out = resp; };
        return r;
    }

    HttpTestServer server;
};

TEST_F(HttpClientTest, PostBodyArrivesExactlyAndTheReplyComesOnlyWhenTheEngineThreadDrains) {
    server.setReply({200, "pong", "text/plain"});
    std::optional<HttpResponse> reply;
    std::thread::id calledOn;
    HttpRequest r = post(server.url("/logPc.d?a=splitData"), reply);
    // The body holds a zero byte followed by "end", so code that treated it as a C string would
    // cut it short.
    r.body = std::string("data=head|开始 a&b=c\n", sizeof("data=head|开始 a&b=c\n") - 1) +
             std::string(1, '\0') + "end";
    r.body += std::string(5000, 'x'); // longer than one packet
    r.headers = {"Content-Type: application/x-www-form-urlencoded", "X-Fizzlark: 1"};
    r.tag = "report";
    // Replaces the callback from post() with one that also records the thread it ran on.
    r.callback = [&](const HttpResponse& resp) {
        reply = resp;
        calledOn = std::this_thread::get_id();
    };
    // Copied now, because send() below is given the request by move.
    const std::string sentBody = r.body;
    ASSERT_TRUE(HttpClient::getInstance()->send(std::move(r)));

    // Waits on the server alone, without draining, so the request is known to have arrived while
    // the reply is still undelivered.
    ASSERT_TRUE(server.waitForRequests(1, 5s));
    auto got = server.requests().at(0);
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.target, "/logPc.d?a=splitData");
    EXPECT_EQ(got.body, sentBody);
    // Asked for in lower case although sent as "X-Fizzlark": the lookup must not depend on case.
    EXPECT_EQ(got.header("x-fizzlark"), "1");
    EXPECT_EQ(got.header("Content-Type"), "application/x-www-form-urlencoded");

    // The answer is out, but nothing reaches the game until the engine thread drains its queue.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(reply.has_value());
    ASSERT_TRUE(runFramesUntil([&] { return reply.has_value(); }, 5s));
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_TRUE(reply->succeed);
    EXPECT_EQ(reply->responseCode, 200);
    EXPECT_EQ(reply->body, "pong");
    EXPECT_EQ(reply->tag, "report");
}

TEST_F(HttpClientTest, AGetSendsNoBody) {
    std::optional<HttpResponse> reply;
    HttpRequest r = post(server.url("/status?x=1"), reply);
    r.type = HttpRequest::Type::Get;
    ASSERT_TRUE(HttpClient::getInstance()->send(std::move(r)));
    ASSERT_TRUE(runFramesUntil([&] { return reply.has_value(); }, 5s));
    EXPECT_TRUE(reply->succeed);
    auto got = server.requests().at(0);
    EXPECT_EQ(got.method, "GET");
    EXPECT_EQ(got.target, "/status?x=1");
    EXPECT_TRUE(got.body.empty());
}

TEST_F(HttpClientTest, EveryFailureArrivesAsAFailedReply) {
    struct Case {
        const char* what;
        std::function<std::string()> setup; // returns the URL to ask
        long expectedCode;
        std::chrono::milliseconds within;
        std::chrono::milliseconds atLeast = 0ms; // a timeout must not fire early
    };
    // A code of 0 means no HTTP status was received. The 500 case does get one, and still counts
    // as failed.
    const Case cases[] = {
        {"connection refused",
         [] { return "http://127.0.0.1:" + std::to_string(HttpTestServer::unusedPort()) + "/"; }, 0, 5s},
        {"server error",
         [&] {
             server.setReply({500, "broken", "text/plain"});
             return server.url("/");
         },
         500, 5s},
        {"server accepts but never answers",
         [&] {
             server.setNeverAnswer(true);
             return server.url("/slow");
         },
         0, 4s, 900ms},
        {"not a web address", [] { return std::string("file:///etc/hostname"); }, 0, 5s},
        {"no address at all", [] { return std::string(); }, 0, 5s},
    };
    auto* client = HttpClient::getInstance();
    // With 1 s limits, the server that never answers must produce its failure between 900 ms and 4
    // s after the start.
    client->setTimeoutForConnect(1);
    client->setTimeoutForRead(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<HttpResponse> reply;
        const auto start = std::chrono::steady_clock::now();
        // c.setup() runs here, so the server is put into the case's mode just before its request
        // is sent.
        ASSERT_TRUE(client->send(post(c.setup(), reply)));
        ASSERT_TRUE(runFramesUntil([&] { return reply.has_value(); }, c.within));
        EXPECT_GE(std::chrono::steady_clock::now() - start, c.atLeast);
        EXPECT_FALSE(reply->succeed);
        EXPECT_EQ(reply->responseCode, c.expectedCode);
        EXPECT_FALSE(reply->errorBuffer.empty());
        // Puts the server back to answering with its default reply, so one case cannot leak into
        // the next.
        server.setNeverAnswer(false);
        server.setReply({});
    }
}

TEST_F(HttpClientTest, AFullQueueRefusesAndItsCallbackNeverRuns) {
    server.setNeverAnswer(true);
    auto* client = HttpClient::getInstance();
    // The limit counts waiting requests only: one in flight plus two waiting are accepted, and the
    // fourth is refused.
    client->setMaxQueueSize(2);
    int called = 0;
    auto make = [&] {
        HttpRequest r;
        r.url = server.url("/");
        r.callback = [&](const HttpResponse&) { ++called; };
        return r;
    };
    ASSERT_TRUE(client->send(make()));
    // Without this wait the first request might still be in the queue, and the third would then be
    // refused.
    ASSERT_TRUE(server.waitForConnections(1, 5s)); // the first is in flight, not waiting
    EXPECT_TRUE(client->send(make()));
    EXPECT_TRUE(client->send(make()));
    EXPECT_FALSE(client->send(make()));
    // Destroying the client before the drain shows that neither the abandoned requests nor the
    // refused one leaves a callback behind.
    HttpClient::destroyInstance();
    MainThreadQueue::getInstance()->drain();
    EXPECT_EQ(called, 0) << "requests abandoned at shutdown are not answered";
}

TEST_F(HttpClientTest, ShutdownWithARequestInFlightReturnsPromptly) {
    server.setNeverAnswer(true);
    auto* client = HttpClient::getInstance(); // default timeouts: 10 s connect, 30 s in all
    bool called = false;
    // Several requests, so that shutdown meets work still waiting as well as the one in flight.
    for (int i = 0; i < 3; ++i) {
        HttpRequest r;
        r.url = server.url("/hang");
        r.body = "x";
        r.callback = [&](const HttpResponse&) { called = true; };
        ASSERT_TRUE(client->send(std::move(r)));
    }
    ASSERT_TRUE(server.waitForRequests(1, 5s));

    const auto t0 = std::chrono::steady_clock::now();
    HttpClient::destroyInstance();
    const auto took = std::chrono::steady_clock::now() - t0;
    // The bound is far below the 30 s timeout, so a shutdown that merely waited for the request to
    // expire would fail.
    EXPECT_LT(took, 2s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    // Would run any callback that shutdown had queued, so the check below covers late deliveries
    // too.
    MainThreadQueue::getInstance()->drain();
    EXPECT_FALSE(called);

    // A new client starts cleanly afterwards.
    server.setNeverAnswer(false);
    std::optional<HttpResponse> reply;
    ASSERT_TRUE(HttpClient::getInstance()->send(post(server.url("/again"), reply)));
    ASSERT_TRUE(runFramesUntil([&] { return reply.has_value(); }, 5s));
    EXPECT_TRUE(reply->succeed);
}

} // namespace
