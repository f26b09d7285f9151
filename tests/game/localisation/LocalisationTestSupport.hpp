#pragma once

// Shared by the localisation suites: a stepped engine with the frame loop's HTTP delivery, a
// fresh in-memory save and a log capture per test, and a tiny HTTP server on the loopback address.

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/HttpClient.hpp"
#include "engine/platform/Prefs.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace l10ntest {

/// A stepped engine that delivers finished HTTP requests at the start of each frame, as the
/// game's frame loop does.
struct EngineFixture : ::testing::Test {
    engine::ScopedPrefs prefs;
    engine::LogCapture log;
    engine::Engine engine;

    EngineFixture() {
        engine.AddSystem(engine::FramePhase::EarlyUpdate, [] { engine::HttpClient::Instance().DeliverCompleted(); });
    }

    /// Runs frames (sleeping a little of real time between them, so a transfer on the worker
    /// thread can finish) until `done` holds; gives up after ten seconds of real time.
    bool RunUntilReal(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine.Frame();
            if (engine::HttpClient::Instance().PendingCount() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.Frame();
    }
};

/// An HTTP server on 127.0.0.1 with a kernel-chosen port; each connection gets its own thread
/// that reads the request head and hands the socket to the test's handler.
class LoopbackServer {
public:
    class Connection {
    public:
        Connection(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}
        void Send(const std::string& bytes) const {
            for (std::size_t sent = 0; sent < bytes.size();) {
                const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) return;
                sent += static_cast<std::size_t>(n);
            }
        }
        void Respond(int status, const std::string& body) const {
            Send("HTTP/1.1 " + std::to_string(status) + " Status\r\nConnection: close\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\n\r\n" + body);
        }
        /// Waits up to `ms` of real time, returning early when the server stops.
        void Pause(int ms) const {
            pollfd fd{stopFd_, POLLIN, 0};
            ::poll(&fd, 1, ms);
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
        for (int fd : {listenFd_, stopPipe_[0], stopPipe_[1]})
            if (fd >= 0) ::close(fd);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    /// The host part of the sheet address ("http://127.0.0.1:PORT").
    std::string Host() const { return "http://127.0.0.1:" + std::to_string(port_); }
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
    std::vector<std::thread> connections_;
};

/// A loopback port that refuses connections: bound, never listening.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "could not reserve a loopback port";
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    std::string Host() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

/// Sets an environment variable for its lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (hadOld_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

} // namespace l10ntest
