#pragma once

// A tiny HTTP server on the loopback address for tests of code that downloads, and a loopback
// port that refuses connections.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

namespace detail {
/// A TCP socket bound to 127.0.0.1 on a port the kernel chose, stored in `port`; -1 on failure.
inline int BindLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}
} // namespace detail

/// An HTTP server on 127.0.0.1 with a kernel-chosen port. Each connection gets its own thread,
/// which reads the request head and then hands the socket to the test's handler.
class LoopbackServer {
public:
    class Connection {
    public:
        Connection(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}
        /// Sends raw bytes; stops quietly when the client hung up, which some tests expect.
        void Send(const std::string& bytes) const {
            for (std::size_t sent = 0; sent < bytes.size();) {
                const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) return;
                sent += static_cast<std::size_t>(n);
            }
        }
        /// Answers with `status` and `body`, then the server closes the connection; without
        /// `withLength` the body's end is where the connection closes.
        void Respond(int status, const std::string& body, bool withLength = true) const {
            std::string head = "HTTP/1.1 " + std::to_string(status) + " Status\r\nConnection: close\r\n";
            if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
            Send(head + "\r\n" + body);
        }
        /// Waits up to `ms` of real time, returning early when the server stops.
        void Pause(int ms) const {
            pollfd fd{stopFd_, POLLIN, 0};
            ::poll(&fd, 1, ms);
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
        listenFd_ = detail::BindLoopback(port_);
        if (listenFd_ < 0 || ::listen(listenFd_, 16) != 0 || ::pipe(stopPipe_) != 0) {
            ADD_FAILURE() << "loopback server could not start";
            return;
        }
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

    /// The scheme and authority, "http://127.0.0.1:PORT".
    std::string Host() const { return "http://127.0.0.1:" + std::to_string(port_); }
    /// The address of `path` on this server.
    std::string Url(const std::string& path = "/sheet") const { return Host() + path; }
    /// Requests whose head has been read so far.
    int requests() const { return requests_.load(); }
    /// The head of the latest request, as received.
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

/// A loopback port that refuses connections: bound, never listening.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = detail::BindLoopback(port_);
        if (fd_ < 0) ADD_FAILURE() << "could not reserve a loopback port";
    }
    ~RefusingPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    /// The scheme and authority, "http://127.0.0.1:PORT".
    std::string Host() const { return "http://127.0.0.1:" + std::to_string(port_); }
    /// The address of `path` on this port.
    std::string Url(const std::string& path = "/sheet") const { return Host() + path; }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace testsupport
