#pragma once

// The platform's side of HttpClient: it makes each transfer and reports its end. The desktop's
// (desktop/HttpTransport.cpp) runs libcurl on a worker thread; the browser's
// (web/HttpTransport.cpp) hands each GET to the browser's fetch, whose answers arrive between
// frames on the main thread.

#include "engine/platform/HttpClient.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class HttpTransport {
public:
    /// Told once of each started transfer's end, on any thread, unless Stop came first.
    using Finish = std::function<void(std::uint64_t id, HttpResult result)>;

    /// The platform's transport; null (with one error line) when it cannot start, and every
    /// request then fails as a transport error.
    static std::unique_ptr<HttpTransport> Create(const HttpClient::Options& options, Finish finish);

    virtual ~HttpTransport() = default;
    /// Starts a GET of `url` without blocking. It may finish at once, inside this call.
    virtual void Start(std::uint64_t id, const std::string& url) = 0;
    /// Abandons every transfer, quickly even when a server stalls; no Finish comes after it.
    virtual void Stop() = 0;
    /// Transfers go on while the main thread blocks (they have a thread of their own).
    virtual bool MovesWhileBlocked() const = 0;
};

/// HttpResult of a transport error.
HttpResult HttpTransportError(std::string message);
/// The message of a body over the cap.
std::string HttpTooLargeMessage(std::size_t maxBodyBytes);

} // namespace engine
