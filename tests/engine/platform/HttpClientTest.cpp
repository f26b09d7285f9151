#include "engine/platform/HttpClient.hpp"

#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using engine::HttpClient;
using engine::HttpResult;
using engine::LogCapture;
using engine::LogLevel;

namespace {

namespace fs = std::filesystem;

/// Polls `done` every millisecond; gives up after ten seconds so a broken client fails the test
/// instead of hanging it.
template <class Predicate>
bool WaitFor(Predicate done) {
    for (int i = 0; i < 10'000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

/// Runs the frame loop's delivery until a result arrives.
std::optional<HttpResult> Fetch(HttpClient& client, const std::string& url) {
    std::optional<HttpResult> result;
    client.Get(url, [&](const HttpResult& r) { result = r; });
    WaitFor([&] {
        client.DeliverCompleted();
        return result.has_value();
    });
    return result;
}

/// A tiny HTTP server on 127.0.0.1 with a kernel-chosen port. Each connection gets its own
/// thread, which reads the request head and then hands the socket to the test's handler.
class LoopbackServer {
public:
    class Connection {
    public:
        Connection(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}
        void Send(const std::string& bytes) const {
            for (std::size_t sent = 0; sent < bytes.size();) {
                const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) return; // the client hung up, which some tests expect
                sent += static_cast<std::size_t>(n);
            }
        }
        void Respond(int status, const std::string& body, bool withLength = true) const {
            std::string head = "HTTP/1.1 " + std::to_string(status) + " Status\r\nConnection: close\r\n";
            if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
            Send(head + "\r\n" + body);
        }
        /// Holds the connection open without answering; true when the client closed it first,
        /// false when `fallbackMs` ran out or the server is stopping.
        bool WaitForClientClose(int fallbackMs) const {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
            if (::poll(fds, 2, fallbackMs) <= 0 || (fds[1].revents & POLLIN) != 0) return false;
            char byte;
            return ::recv(fd_, &byte, 1, MSG_DONTWAIT) == 0 || (fds[0].revents & (POLLHUP | POLLERR)) != 0;
        }

    private:
        int fd_;
        int stopFd_;
    };
    using Handler = std::function<void(const Connection&)>;

    explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listenFd_, 16) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe(stopPipe_) != 0) {
            ADD_FAILURE() << "loopback server could not start";
            return;
        }
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }
    ~LoopbackServer() {
        if (stopPipe_[1] >= 0) (void)!::write(stopPipe_[1], "x", 1);
        if (acceptor_.joinable()) acceptor_.join();
        for (auto& thread : connections_) thread.join();
        for (int fd : {listenFd_, stopPipe_[0], stopPipe_[1]}) {
            if (fd >= 0) ::close(fd);
        }
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string Url(const std::string& path = "/sheet") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_.load(); }
    std::string lastRequest() const {
        std::lock_guard lock(mutex_);
        return lastRequest_;
    }

private:
    void AcceptLoop() {
        while (true) {
            pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) return;
            const int fd = ::accept(listenFd_, nullptr, nullptr);
            if (fd < 0) continue;
            connections_.emplace_back([this, fd] { Serve(fd); });
        }
    }
    void Serve(int fd) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard lock(mutex_);
            lastRequest_ = request;
        }
        ++requests_;
        handler_(Connection(fd, stopPipe_[0]));
        ::close(fd);
    }

    Handler handler_;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::string lastRequest_;
    std::thread acceptor_;
    std::vector<std::thread> connections_; // touched by the acceptor thread only, then joined
};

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
    EXPECT_EQ(server.lastRequest().rfind("GET /spreadsheets/d/id/export?format=csv HTTP/1.1\r\n", 0), 0u)
        << server.lastRequest();
}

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

TEST(HttpClient, TransportErrorsHaveNoStatusAndSayWhy) {
    // A bound socket that never listens refuses connections.
    const int closedFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(closedFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(closedFd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/sheet";

    LoopbackServer truncating([](const LoopbackServer::Connection& c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part");
    });
    HttpClient client;
    for (const std::string& url : {refused, truncating.Url(), std::string("ftp://127.0.0.1/sheet"),
                                   std::string("not a url")}) {
        const auto result = Fetch(client, url);
        ASSERT_TRUE(result.has_value()) << url;
        EXPECT_FALSE(result->transportOk) << url;
        EXPECT_EQ(result->status, 0) << url;
        EXPECT_FALSE(result->error.empty()) << url;
        EXPECT_FALSE(result->Succeeded()) << url;
    }
    ::close(closedFd);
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
    options.maxBodyBytes = 1000;
    HttpClient client(options);
    const auto result = Fetch(client, server.Url());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->transportOk, c.fits) << result->error;
    EXPECT_EQ(result->body.size(), c.fits ? c.bodyBytes : 0u);
    if (!c.fits) {
        EXPECT_NE(result->error.find("larger than 1000 bytes"), std::string::npos) << result->error;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HttpClientBodyCap,
                         testing::Values(CapCase{1000, true, true}, CapCase{1000, false, true},
                                         CapCase{1001, true, false}, CapCase{1001, false, false},
                                         CapCase{50'000, false, false}));

TEST(HttpClient, DefaultCapIsEightMebibytes) {
    constexpr std::size_t kCap = 8u * 1024u * 1024u;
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
    int calls = 0;
    std::thread::id callbackThread;
    const auto id = client.Get(server.Url(), [&](const HttpResult&) {
        ++calls;
        callbackThread = std::this_thread::get_id();
    });
    EXPECT_GT(id, 0u);
    EXPECT_EQ(client.PendingCount(), 1u);
    ASSERT_TRUE(WaitFor([&] { return client.ReadyCount() == 1; }));
    EXPECT_EQ(calls, 0); // finished on the worker, not yet delivered
    EXPECT_EQ(client.DeliverCompleted(), 1u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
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
    ASSERT_TRUE(WaitFor([&] { return stalled.requests() == 1; }));
    const auto result = Fetch(client, quick.Url());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->body, "quick");
    EXPECT_FALSE(stalledCalled);
    EXPECT_EQ(client.PendingCount(), 1u);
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
    ASSERT_TRUE(WaitFor([&] { return server.requests() == 1; }));

    client.Shutdown();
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
        ASSERT_TRUE(WaitFor([&] { return server.requests() >= 1; }));
    }
    EXPECT_TRUE(WaitFor([&] { return clientClosedFirst.load(); }));
    EXPECT_FALSE(called);
}

TEST(HttpClient, GetAfterShutdownIsRefusedWithAWarning) {
    HttpClient client;
    client.Shutdown();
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
    ASSERT_TRUE(WaitFor([&] { return client.ReadyCount() == 2; }));
    EXPECT_EQ(client.DeliverCompleted(), 1u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(client.DeliverCompleted(), 0u);
}

class HttpClientFile : public testing::Test {
protected:
    void SetUp() override {
        // A space in the folder name, as a content folder may have.
        folder_ = fs::temp_directory_path() / ("http client " + std::to_string(::getpid()));
        fs::create_directories(folder_ / "sheet");
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(HttpClientFile, ReadsFileIgnoringTheQuery) {
    std::ofstream(folder_ / "sheet" / "export", std::ios::binary) << "3=en,ar\nHi,a1\n";
    HttpClient client;
    const auto result = Fetch(client, "file://" + (folder_ / "sheet" / "export").string() + "?format=csv");
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->transportOk) << result->error;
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
