#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

/// Outcome of one GET. A transport error (no connection, timeout, body too large, bad URL) has
/// transportOk false and status 0; any answer from a server, 404 included, is transport-ok.
struct HttpResult {
    bool transportOk = false;
    long status = 0;     ///< HTTP status; 0 when there was no HTTP answer (transport error, file:// URL).
    std::string reason;  ///< Reason phrase of the final status line ("Not Found"); empty when the server sent none (HTTP/2).
    std::string body;    ///< Response body as received (the body of an error status too).
    std::string error;   ///< Why the transport failed; empty when transportOk.

    /// True for a transport-ok result with a 2xx status, or a non-HTTP URL (file://) that was read.
    bool Succeeded() const { return transportOk && (status == 0 || (status >= 200 && status < 300)); }
};

class HttpTransport;

/// HTTP(S) and file:// GET. The platform's transport makes the transfers (libcurl on a worker
/// thread on the desktop, the browser's fetch on the web); results are handed to their callbacks
/// only inside DeliverCompleted, which the frame loop calls on the main thread.
class HttpClient {
public:
    struct Options {
        std::size_t maxBodyBytes = 8u * 1024u * 1024u; ///< Larger bodies abort as a transport error.
        long connectTimeoutMs = 15'000;                ///< Time allowed to resolve and connect (desktop).
        long stallTimeoutMs = 30'000;                  ///< A transfer that receives nothing this long fails (desktop).
        long totalTimeoutMs = 120'000;                 ///< Upper bound for the whole transfer.
        long maxRedirects = 5;                         ///< HTTP redirects followed (desktop; a browser follows its own).
    };
    using Callback = std::function<void(const HttpResult&)>;

    /// Starts the transport; no request is made until Get.
    HttpClient();
    explicit HttpClient(Options options);
    /// Same as Shutdown().
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// The game's process-wide client (created on first use, shut down at exit).
    static HttpClient& Instance();

    /// Queues a GET of `url` (http, https or file; a file URL's query is ignored); `callback` runs
    /// later, on the thread that calls DeliverCompleted. Returns a request id (> 0), or 0 when the
    /// client is shut down (a warning is logged and the callback never runs).
    std::uint64_t Get(std::string url, Callback callback);

    /// Runs the callbacks of every finished request, in completion order, and returns how many
    /// ran. Never waits for a transfer. Call once per frame from the main thread.
    std::size_t DeliverCompleted();

    /// Why WaitUntilFinished returned.
    enum class WaitEnd { Finished, TimedOut, Stopped };
    /// Blocks until no request is queued or in flight (each is finished and waits for
    /// DeliverCompleted), until `limit` has passed, or until a stop is requested
    /// (engine::StopRequest): a stop never waits for a slow server. Where transfers move only
    /// between frames (a browser) it never blocks: TimedOut at once while any is in flight.
    WaitEnd WaitUntilFinished(std::chrono::milliseconds limit);

    /// Abandons queued and in-flight requests, drops their callbacks and stops the transport.
    /// Returns quickly even when a server is stalled. Idempotent.
    void Shutdown();

    /// Requests whose callback has not run yet (queued, in flight or finished but not delivered).
    std::size_t PendingCount() const;
    /// Finished requests waiting for DeliverCompleted.
    std::size_t ReadyCount() const;

    const Options& options() const { return options_; }

private:
    struct Pending {
        std::string url;
        Callback callback;
    };
    struct Finished {
        std::uint64_t id;
        HttpResult result;
    };

    /// The transport's report that request `id` ended (on any thread).
    void Finish(std::uint64_t id, HttpResult result);

    Options options_;
    mutable std::mutex mutex_;
    std::vector<Finished> finished_;                       ///< Waiting for DeliverCompleted.
    std::unordered_map<std::uint64_t, Pending> pending_;   ///< By request id, until its callback ran.
    std::uint64_t nextId_ = 1;
    bool shutDown_ = false;
    std::unique_ptr<HttpTransport> transport_; ///< null when it could not start
};

} // namespace engine
