#include "engine/platform/HttpClient.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/StopRequest.hpp"
#include "tests/support/LoopbackServer.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

using engine::HttpClient;
using engine::HttpResult;
using engine::LogCapture;
using engine::LogLevel;
using testsupport::LoopbackServer;
using testsupport::RefusingPort;

namespace {

namespace fs = std::filesystem;

/// Polls `done` every millisecond; gives up after ten seconds so a broken client fails the test
/// instead of hanging it.
template <class Predicate>
bool WaitFor(Predicate done) {
    // The bound counts sleeps, not clock time: 10,000 rounds of at least 1 ms make ten seconds or
    // more, and a slow predicate stretches it.
    for (int i = 0; i < 10'000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more look after the last sleep, so a condition that came true during it still counts.
    return done();
}

/// Runs the frame loop's delivery until a result arrives.
std::optional<HttpResult> Fetch(HttpClient& client, const std::string& url) {
    // Stays empty when WaitFor gives up, which is why callers assert has_value() before reading
    // any field.
    std::optional<HttpResult> result;
    client.Get(url, [&](const HttpResult& r) { result = r; });
    WaitFor([&] {
        // Delivering inside the predicate runs the callback on this thread, so `result` needs no
        // lock.
        client.DeliverCompleted();
        return result.has_value();
    });
    return result;
}

TEST(HttpClient, OkStatusDeliversBody) {
    LoopbackServer server([](const LoopbackServer::Connection& c) { c.Respond(200, "7=en,ar,pt\nHi,a1,p1\n"); });
    HttpClient client;
    const auto result = Fetch(client, server.Url("/spreadsheets/d/id/export?format=csv"));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->transportOk);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "7=en,ar,pt\nHi,a1,p1\n");
    EXPECT_TRUE(result->error.empty());
    EXPECT_TRUE(result->Succeeded());
    // rfind with start position 0 can only match at index 0, so this is a prefix test. It also
    // shows that the path and its query reach the server unchanged.
    EXPECT_EQ(server.lastRequest().rfind("GET /spreadsheets/d/id/export?format=csv HTTP/1.1\r\n", 0), 0u)
        << server.lastRequest();
}

// An HTTP error is still an answer: transportOk only says that a complete response arrived, while
// Succeeded() also looks at the status. The error body is kept for the caller.
TEST(HttpClient, ErrorStatusIsTransportOkWithItsBody) {
    LoopbackServer server([](const LoopbackServer::Connection& c) { c.Respond(404, "no such sheet"); });
    HttpClient client;
    const auto result = Fetch(client, server.Url());
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->transportOk);
    EXPECT_EQ(result->status, 404);
    EXPECT_EQ(result->body, "no such sheet");
    EXPECT_FALSE(result->Succeeded());
}

// One raw status line and what must be read from it. `name` becomes part of the test's name, so it
// may hold only letters and digits, and `statusLine` has no line ending because the test appends
// it.
struct ReasonCase {
    const char* name;
    const char* statusLine;
    long status;
    const char* reason;
};

class HttpClientReason : public testing::TestWithParam<ReasonCase> {};

TEST_P(HttpClientReason, KeepsTheReasonPhraseOfTheStatusLine) {
    const ReasonCase c = GetParam();
    LoopbackServer server([&c](const LoopbackServer::Connection& connection) {
        // Sent as raw text because the exact spacing of the status line is what is being tested.
        // Content-Length must match the body: "body" is 4 bytes.
        connection.Send(std::string(c.statusLine) + "\r\nContent-Length: 4\r\nConnection: close\r\n\r\nbody");
    });
    HttpClient client;
    const auto result = Fetch(client, server.Url());
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->transportOk) << result->error;
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->reason, c.reason);
    EXPECT_EQ(result->body, "body");
}

// The odd lines are the point: "503   Service Unavailable  " must lose its outer spaces but keep
// the inner one, and "500" with nothing after it and "410 " with a lone space must both give an
// empty reason, not an error.
INSTANTIATE_TEST_SUITE_P(
    StatusLines, HttpClientReason,
    testing::Values(ReasonCase{"NotFound", "HTTP/1.1 404 Not Found", 404, "Not Found"},
                    ReasonCase{"Ok", "HTTP/1.1 200 OK", 200, "OK"},
                    ReasonCase{"SpacesAroundAreTrimmed", "HTTP/1.1 503   Service Unavailable  ", 503, "Service Unavailable"},
                    ReasonCase{"NoReasonPhrase", "HTTP/1.1 500", 500, ""},
                    ReasonCase{"EmptyReasonPhrase", "HTTP/1.1 410 ", 410, ""},
                    ReasonCase{"HttpOneZero", "HTTP/1.0 403 Forbidden", 403, "Forbidden"}),
    [](const testing::TestParamInfo<ReasonCase>& param) { return std::string(param.param.name); });

TEST(HttpClient, ReasonPhraseIsTheFinalAnswersAfterARedirect) {
    // Picks the answer by arrival: the first request sees 0 and gets the redirect, the next sees 1
    // and gets the 404. Both answers close the connection, so the second request arrives on a new
    // one.
    std::atomic<int> served{0};
    LoopbackServer server([&served](const LoopbackServer::Connection& c) {
        if (served++ == 0)
            c.Send("HTTP/1.1 302 Moved Elsewhere\r\nLocation: /moved\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        else
            c.Send("HTTP/1.1 404 Gone Missing\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    HttpClient client;
    const auto result = Fetch(client, server.Url());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->status, 404);
    // The header block of the 302 is parsed too, so its "Moved Elsewhere" must be replaced when
    // the next status line starts.
    EXPECT_EQ(result->reason, "Gone Missing");
}

TEST(HttpClient, TransportErrorsHaveNoStatusAndSayWhy) {
    const RefusingPort refusing;
    LoopbackServer truncating([](const LoopbackServer::Connection& c) {
        // Promises 100 bytes and sends 9. The 200 has already been received by then, yet the
        // result must report status 0, because a partial body is no answer.
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part");
    });
    HttpClient client;
    // Four ways to fail before a whole answer exists: a refused connection, a body cut short, a
    // scheme that is not accepted, and text that is no URL. Each must still reach the callback, or
    // the caller would wait for good.
    for (const std::string& url : {refusing.Url(), truncating.Url(), std::string("ftp://127.0.0.1/sheet"),
                                   std::string("not a url")}) {
        const auto result = Fetch(client, url);
        ASSERT_TRUE(result.has_value()) << url;
        EXPECT_FALSE(result->transportOk) << url;
        EXPECT_EQ(result->status, 0) << url;
        EXPECT_FALSE(result->error.empty()) << url;
        EXPECT_FALSE(result->Succeeded()) << url;
    }
}

struct CapCase {
    std::size_t bodyBytes;
    bool withLength; // without a length the cap is found while the body streams in
    bool fits;
};

class HttpClientBodyCap : public testing::TestWithParam<CapCase> {};

TEST_P(HttpClientBodyCap, BodyOverTheCapIsATransportError) {
    const CapCase c = GetParam();
    LoopbackServer server([&](const LoopbackServer::Connection& connection) {
        connection.Respond(200, std::string(c.bodyBytes, 'x'), c.withLength);
    });
    HttpClient::Options options;
    // A small cap keeps the cases cheap, and its value reappears in the error text checked below.
    options.maxBodyBytes = 1000;
    HttpClient client(options);
    const auto result = Fetch(client, server.Url());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->transportOk, c.fits) << result->error;
    // An oversized body is dropped whole, not cut to 1000 bytes, so a caller cannot mistake the
    // beginning for the full content.
    EXPECT_EQ(result->body.size(), c.fits ? c.bodyBytes : 0u);
    if (!c.fits) {
        EXPECT_NE(result->error.find("larger than 1000 bytes"), std::string::npos) << result->error;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HttpClientBodyCap,
                         testing::Values(CapCase{1000, true, true}, CapCase{1000, false, true},
                                         CapCase{1001, true, false}, CapCase{1001, false, false},
                                         CapCase{50'000, false, false}),
                         [](const testing::TestParamInfo<CapCase>& param) {
                             const CapCase& c = param.param;
                             return "Body" + std::to_string(c.bodyBytes) + (c.withLength ? "WithLength" : "Streamed");
                         });

TEST(HttpClient, DefaultCapIsEightMebibytes) {
    constexpr std::size_t kCap = 8u * 1024u * 1024u;
    // One byte over the limit and sent without a length, so the client has to count what streams
    // in. The lambda can read kCap without capturing it because it is constexpr.
    LoopbackServer server([](const LoopbackServer::Connection& c) { c.Respond(200, std::string(kCap + 1, 'x'), false); });
    HttpClient client;
    EXPECT_EQ(client.options().maxBodyBytes, kCap);
    const auto result = Fetch(client, server.Url());
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->transportOk);
    EXPECT_NE(result->error.find("larger than 8388608 bytes"), std::string::npos) << result->error;
}

TEST(HttpClient, CallbacksRunOnlyInsideDeliverCompletedOnItsThread) {
    LoopbackServer server([](const LoopbackServer::Connection& c) { c.Respond(200, "body"); });
    HttpClient client;
    // A plain int is enough, since the callback runs on this thread inside DeliverCompleted.
    int calls = 0;
    std::thread::id callbackThread;
    const auto id = client.Get(server.Url(), [&](const HttpResult&) {
        ++calls;
        callbackThread = std::this_thread::get_id();
    });
    // Accepted requests get a nonzero id; 0 is the answer to a refused one, as after Shutdown.
    EXPECT_GT(id, 0u);
    EXPECT_EQ(client.PendingCount(), 1u);
    // Polls ReadyCount instead of using Fetch, because Fetch would deliver the result and hide the
    // state between finished and delivered.
    ASSERT_TRUE(WaitFor([&] { return client.ReadyCount() == 1; }));
    EXPECT_EQ(calls, 0); // finished on the worker, not yet delivered
    EXPECT_EQ(client.DeliverCompleted(), 1u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    // A request counts as pending until its callback has been delivered, not merely until its
    // transfer ends.
    EXPECT_EQ(client.PendingCount(), 0u);
    EXPECT_EQ(client.DeliverCompleted(), 0u);
    EXPECT_EQ(calls, 1);
}

TEST(HttpClient, StalledRequestDoesNotHoldUpOthers) {
    LoopbackServer stalled([](const LoopbackServer::Connection& c) { c.WaitForClientClose(20'000); });
    LoopbackServer quick([](const LoopbackServer::Connection& c) { c.Respond(200, "quick"); });
    HttpClient client;
    bool stalledCalled = false;
    client.Get(stalled.Url(), [&](const HttpResult&) { stalledCalled = true; });
    // The stalled request must have reached its server before the quick one starts, or the test
    // could pass without the two ever overlapping.
    ASSERT_TRUE(WaitFor([&] { return stalled.requests() == 1; }));
    const auto result = Fetch(client, quick.Url());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->body, "quick");
    EXPECT_FALSE(stalledCalled);
    // The one left is the stalled request; the quick one was delivered by Fetch.
    EXPECT_EQ(client.PendingCount(), 1u);
}

TEST(HttpClient, WaitingForRequestsEndsWhenTheyFinishOrAtTheLimitOrAtAStop) {
    LoopbackServer quick([](const LoopbackServer::Connection& c) { c.Respond(200, "quick"); });
    LoopbackServer stalled([](const LoopbackServer::Connection& c) { c.WaitForClientClose(120'000); });
    HttpClient client;
    client.Get(quick.Url(), nullptr);
    EXPECT_EQ(client.WaitUntilFinished(std::chrono::seconds(60)), HttpClient::WaitEnd::Finished);
    EXPECT_EQ(client.ReadyCount(), 1u) << "finished, not yet delivered";

    client.Get(stalled.Url(), nullptr);
    EXPECT_EQ(client.WaitUntilFinished(std::chrono::milliseconds(50)), HttpClient::WaitEnd::TimedOut);

    // Raised by a signal handler in the game: from another thread, while the wait sleeps.
    std::thread stop([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        engine::StopRequest::Raise();
    });
    const HttpClient::WaitEnd end = client.WaitUntilFinished(std::chrono::seconds(60));
    stop.join();
    EXPECT_EQ(end, HttpClient::WaitEnd::Stopped);
    EXPECT_EQ(client.WaitUntilFinished(std::chrono::seconds(60)), HttpClient::WaitEnd::Stopped)
        << "the closing frame does not wait either";
    engine::StopRequest::Clear();
}

TEST(HttpClient, ShutdownAbandonsStalledRequestAtOnce) {
    // The client's own time limits are far longer than the server's fallback, so the server sees
    // the connection closed by the client only if Shutdown really abandons the transfer.
    std::atomic<bool> clientClosedFirst{false};
    LoopbackServer server([&](const LoopbackServer::Connection& c) { clientClosedFirst = c.WaitForClientClose(20'000); });
    HttpClient::Options options;
    options.stallTimeoutMs = 600'000;
    options.totalTimeoutMs = 600'000;
    HttpClient client(options);
    bool called = false;
    client.Get(server.Url(), [&](const HttpResult&) { called = true; });
    // Shutdown has to hit a transfer in progress. Without this wait the request might be dropped
    // before it connects, and the server would have no close to notice.
    ASSERT_TRUE(WaitFor([&] { return server.requests() == 1; }));

    client.Shutdown();
    // Polled, because the server notices the closed connection on its own time, possibly after
    // Shutdown has returned.
    EXPECT_TRUE(WaitFor([&] { return clientClosedFirst.load(); }));
    EXPECT_EQ(client.DeliverCompleted(), 0u);
    EXPECT_FALSE(called);
    EXPECT_EQ(client.PendingCount(), 0u);
    client.Shutdown(); // idempotent
}

TEST(HttpClient, DestroyingTheClientWithRequestsInFlightIsClean) {
    std::atomic<bool> clientClosedFirst{false};
    LoopbackServer server([&](const LoopbackServer::Connection& c) { clientClosedFirst = c.WaitForClientClose(20'000); });
    bool called = false;
    {
        HttpClient client;
        client.Get(server.Url(), [&](const HttpResult&) { called = true; });
        client.Get(server.Url(), [&](const HttpResult&) { called = true; });
        // One request at the server is enough to have a transfer in flight; the second may be at
        // any stage when the closing brace destroys the client.
        ASSERT_TRUE(WaitFor([&] { return server.requests() >= 1; }));
    }
    EXPECT_TRUE(WaitFor([&] { return clientClosedFirst.load(); }));
    EXPECT_FALSE(called);
}

TEST(HttpClient, GetAfterShutdownIsRefusedWithAWarning) {
    HttpClient client;
    client.Shutdown();
    // Created after Shutdown, so the warning found below comes from Get and not from shutting
    // down.
    LogCapture log;
    bool called = false;
    EXPECT_EQ(client.Get("file:///nowhere", [&](const HttpResult&) { called = true; }), 0u);
    EXPECT_TRUE(log.ContainsFragment("shut down", LogLevel::Warning));
    EXPECT_EQ(client.DeliverCompleted(), 0u);
    EXPECT_FALSE(called);
}

TEST(HttpClient, ShutdownInsideACallbackDropsTheRest) {
    LoopbackServer server([](const LoopbackServer::Connection& c) { c.Respond(200, "x"); });
    HttpClient client;
    int calls = 0;
    for (int i = 0; i < 2; ++i) {
        client.Get(server.Url(), [&](const HttpResult&) {
            ++calls;
            client.Shutdown();
        });
    }
    // Both results must be waiting before delivery starts, so the second is already finished when
    // the first callback shuts the client down. DeliverCompleted must cope with that call from
    // inside its own run and report 1 delivered, not 2.
    ASSERT_TRUE(WaitFor([&] { return client.ReadyCount() == 2; }));
    EXPECT_EQ(client.DeliverCompleted(), 1u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(client.DeliverCompleted(), 0u);
}

class HttpClientFile : public testing::Test {
protected:
    // The process id in the folder name keeps test processes running side by side out of each
    // other's files.
    void SetUp() override {
        // A space in the folder name, as a content folder may have.
        folder_ = fs::temp_directory_path() / ("http client " + std::to_string(::getpid()));
        fs::create_directories(folder_ / "sheet");
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(HttpClientFile, ReadsFileIgnoringTheQuery) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the client reads them.
    std::ofstream(folder_ / "sheet" / "export", std::ios::binary) << "3=en,ar\nHi,a1\n";
    HttpClient client;
    const auto result = Fetch(client, "file://" + (folder_ / "sheet" / "export").string() + "?format=csv");
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->transportOk) << result->error;
    // A file has no HTTP status, so Succeeded() has to accept 0 when the transport went well.
    EXPECT_EQ(result->status, 0);
    EXPECT_EQ(result->body, "3=en,ar\nHi,a1\n");
    EXPECT_TRUE(result->Succeeded());
}

TEST_F(HttpClientFile, MissingFileIsATransportError) {
    HttpClient client;
    const auto result = Fetch(client, "file://" + (folder_ / "sheet" / "absent").string());
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->transportOk);
    EXPECT_FALSE(result->error.empty());
    EXPECT_FALSE(result->Succeeded());
}

TEST_F(HttpClientFile, FileOverTheCapIsATransportError) {
    // One byte over the cap set below: files obey the same limit as HTTP bodies.
    std::ofstream(folder_ / "sheet" / "big", std::ios::binary) << std::string(1001, 'x');
    HttpClient::Options options;
    options.maxBodyBytes = 1000;
    HttpClient client(options);
    const auto result = Fetch(client, "file://" + (folder_ / "sheet" / "big").string());
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->transportOk);
    EXPECT_TRUE(result->body.empty());
}

} // namespace
