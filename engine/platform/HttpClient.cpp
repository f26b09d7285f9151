// The platform-neutral half of HttpClient: request ids, callbacks and their delivery on the
// main thread. The transfers are the platform's HttpTransport.

#include "engine/platform/HttpClient.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/StopRequest.hpp"
#include "engine/platform/HttpTransport.hpp"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

namespace engine {

HttpResult HttpTransportError(std::string message) {
    HttpResult result;
    result.error = std::move(message);
    return result;
}

std::string HttpTooLargeMessage(std::size_t maxBodyBytes) {
    return "Response body is larger than " + std::to_string(maxBodyBytes) + " bytes";
}

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(Options options) : options_(options) {
    transport_ = HttpTransport::Create(options_, [this](std::uint64_t id, HttpResult result) {
        Finish(id, std::move(result));
    });
}

HttpClient::~HttpClient() { Shutdown(); }

HttpClient& HttpClient::Instance() {
    static HttpClient instance;
    return instance;
}

std::uint64_t HttpClient::Get(std::string url, Callback callback) {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (!shutDown_) {
            id = nextId_++;
            pending_.emplace(id, Pending{url, std::move(callback)});
        }
    }
    if (id == 0) {
        Log::Warning("HTTP GET of " + url + " was ignored: the HTTP client is shut down.");
        return 0;
    }
    // Outside the lock: a transport may finish the request inside Start.
    if (transport_) transport_->Start(id, url);
    else Finish(id, HttpTransportError("HTTP client is not running"));
    return id;
}

void HttpClient::Finish(std::uint64_t id, HttpResult result) {
    std::lock_guard lock(mutex_);
    if (shutDown_ || !pending_.contains(id)) return;
    finished_.push_back({id, std::move(result)});
}

std::size_t HttpClient::DeliverCompleted() {
    std::vector<Finished> done;
    {
        std::lock_guard lock(mutex_);
        if (shutDown_ || finished_.empty()) return 0;
        done.swap(finished_);
    }
    std::size_t delivered = 0;
    for (auto& finished : done) {
        Pending request;
        {
            std::lock_guard lock(mutex_);
            if (shutDown_) break; // a callback shut the client down: deliver nothing more
            auto it = pending_.find(finished.id);
            if (it == pending_.end()) continue;
            request = std::move(it->second);
            pending_.erase(it);
        }
        ++delivered;
        if (!request.callback) continue;
        try {
            request.callback(finished.result);
        } catch (const std::exception& e) {
            Log::Error("HTTP callback for " + request.url + " threw an exception: " + e.what());
        } catch (...) {
            Log::Error("HTTP callback for " + request.url + " threw an unknown exception.");
        }
    }
    return delivered;
}

HttpClient::WaitEnd HttpClient::WaitUntilFinished(std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + limit;
    const bool canWait = transport_ && transport_->MovesWhileBlocked();
    std::unique_lock lock(mutex_);
    while (true) {
        if (shutDown_ || pending_.size() <= finished_.size()) return WaitEnd::Finished;
        if (StopRequest::Raised()) return WaitEnd::Stopped;
        if (!canWait || Clock::now() >= end) return WaitEnd::TimedOut;
        // Looked at again every millisecond: a stop is raised from a signal handler, which cannot
        // notify, and a sleep is relative, where a wait until a deadline of the steady clock hangs
        // under a shifted clock (faketime shifts the process's monotonic clock, not the kernel's).
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
    }
}

void HttpClient::Shutdown() {
    std::unordered_map<std::uint64_t, Pending> dropped; // destroyed after the lock is released
    {
        std::lock_guard lock(mutex_);
        if (shutDown_) return;
        shutDown_ = true;
        finished_.clear();
        dropped.swap(pending_);
    }
    if (transport_) transport_->Stop();
    std::lock_guard lock(mutex_);
    finished_.clear(); // whatever the transport finished while stopping
}

std::size_t HttpClient::PendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

std::size_t HttpClient::ReadyCount() const {
    std::lock_guard lock(mutex_);
    return finished_.size();
}

} // namespace engine
