// The desktop's transfers: libcurl's multi interface on one worker thread.

#include "engine/platform/HttpTransport.hpp"

#include "engine/core/Log.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
namespace {

/// State of one transfer, owned by the worker thread.
struct Transfer {
    std::uint64_t id = 0;
    std::string url;
    std::string body;
    std::string reason; ///< of the latest status line; a redirect's is replaced by the next one
    std::size_t maxBodyBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
    CURL* easy = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (bytes > transfer.maxBodyBytes - transfer.body.size()) {
        transfer.tooLarge = true;
        return 0; // any short count makes curl abort with a write error
    }
    transfer.body.append(data, bytes);
    return bytes;
}

/// Keeps the reason phrase of each status line ("HTTP/1.1 404 Not Found"); the final answer's
/// status line comes last, after any redirects and interim answers.
std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (line.rfind("HTTP/", 0) != 0) return bytes;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    transfer.reason.clear();
    const std::size_t afterVersion = line.find(' ');
    if (afterVersion == std::string_view::npos) return bytes;
    const std::size_t afterStatus = line.find(' ', afterVersion + 1);
    if (afterStatus == std::string_view::npos) return bytes;
    std::string_view reason = line.substr(afterStatus + 1);
    while (!reason.empty() && (reason.front() == ' ' || reason.front() == '\t')) reason.remove_prefix(1);
    while (!reason.empty() && (reason.back() == ' ' || reason.back() == '\t')) reason.remove_suffix(1);
    // A hostile server could send any length; a reason phrase is a few words.
    constexpr std::size_t kMaxReasonBytes = 200;
    transfer.reason.assign(reason.substr(0, kMaxReasonBytes));
    return bytes;
}

/// Lets a shutdown abort a transfer that is inside a blocking step.
int ProgressCheck(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

/// Spaces are never valid in a URL but do occur in folder names of file:// URLs.
std::string EscapeSpaces(std::string url) {
    std::string escaped;
    escaped.reserve(url.size());
    for (char c : url) {
        if (c == ' ') escaped += "%20";
        else escaped += c;
    }
    return escaped;
}

std::string BuildNoProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            list += ',';
            list += value;
            break;
        }
    }
    return list;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/// Creates the easy handle with every option; returns false when curl refused it.
bool Configure(Transfer& transfer, const HttpClient::Options& options, const std::string& noProxy) {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) return false;
    transfer.easy = easy;
    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
    set(CURLOPT_URL, transfer.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https,file");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, options.maxRedirects);
    // Peer and host are verified against the CA bundle libcurl was built with (the system one).
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    // A stalled server fails the request (and so lets the caller fall back to a cached copy)
    // while a slow but moving download goes on.
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, std::max(1L, options.stallTimeoutMs / 1000));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_NOPROXY, noProxy.c_str());
    set(CURLOPT_ACCEPT_ENCODING, ""); // the cap applies to the decoded body
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    set(CURLOPT_WRITEFUNCTION, &WriteBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    set(CURLOPT_HEADERFUNCTION, &ReadHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &ProgressCheck);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
    set(CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    // Lets a shutdown drop a transfer that is still resolving its host without waiting for the
    // resolver thread. Older libcurl lacks it; shutdown then waits for the lookup to end.
#if LIBCURL_VERSION_NUM >= 0x075700
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif
    return ok;
}

HttpResult MakeResult(Transfer& transfer, CURLcode code) {
    HttpResult result;
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        result.transportOk = true;
        result.status = status;
        result.reason = std::move(transfer.reason);
        result.body = std::move(transfer.body);
        return result;
    }
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) result.error = HttpTooLargeMessage(transfer.maxBodyBytes);
    else if (transfer.errorBuffer[0] != '\0') result.error = transfer.errorBuffer;
    else result.error = curl_easy_strerror(code);
    return result;
}

class CurlTransport final : public HttpTransport {
public:
    CurlTransport(const HttpClient::Options& options, Finish finish, CURLM* multi)
        : options_(options), finish_(std::move(finish)), noProxy_(BuildNoProxyList()), multi_(multi) {}
    ~CurlTransport() override { Stop(); }

    bool Run(std::string& error) {
        try {
            worker_ = std::thread([this] { WorkerLoop(); });
            return true;
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
    }

    void Start(std::uint64_t id, const std::string& url) override {
        {
            std::lock_guard lock(mutex_);
            queued_.push_back({id, EscapeSpaces(url)});
        }
        curl_multi_wakeup(multi_); // never blocks
    }

    void Stop() override {
        if (!multi_) return;
        stopping_.store(true);
        curl_multi_wakeup(multi_);
        if (worker_.joinable()) worker_.join();
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
    }

    bool MovesWhileBlocked() const override { return true; }

private:
    struct Queued {
        std::uint64_t id;
        std::string url;
    };

    void WorkerLoop();

    HttpClient::Options options_;
    Finish finish_;
    std::string noProxy_; ///< Hosts reached without a proxy: loopback plus the environment's no_proxy.
    CURLM* multi_;        ///< Owned; used by the worker, woken from other threads.
    std::mutex mutex_;
    std::vector<Queued> queued_; ///< Waiting for the worker.
    std::atomic<bool> stopping_{false}; ///< Read by the worker and curl's progress callback.
    std::thread worker_;
};

void CurlTransport::WorkerLoop() {
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;

    while (!stopping_.load()) {
        std::vector<Queued> incoming;
        {
            std::lock_guard lock(mutex_);
            incoming.swap(queued_);
        }
        for (auto& queued : incoming) {
            auto transfer = std::make_unique<Transfer>();
            transfer->id = queued.id;
            transfer->url = std::move(queued.url);
            transfer->maxBodyBytes = options_.maxBodyBytes;
            transfer->stopping = &stopping_;
            if (!Configure(*transfer, options_, noProxy_) ||
                curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK) {
                if (transfer->easy != nullptr) curl_easy_cleanup(transfer->easy);
                finish_(transfer->id, HttpTransportError("libcurl refused the request for " + transfer->url));
                continue;
            }
            CURL* easy = transfer->easy;
            active.emplace(easy, std::move(transfer));
        }

        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            auto it = active.find(easy);
            if (it == active.end()) continue;
            Transfer& transfer = *it->second;
            if (!stopping_.load()) finish_(transfer.id, MakeResult(transfer, code));
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
            active.erase(it);
        }
        if (stopping_.load()) break;
        // Sleeps until a socket is ready, curl's next timeout, or a wakeup from Start/Stop.
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }

    for (auto& [easy, transfer] : active) {
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
    }
}

} // namespace

std::unique_ptr<HttpTransport> HttpTransport::Create(const HttpClient::Options& options, Finish finish) {
    InitCurlOnce();
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) {
        Log::Error("HTTP client could not start: libcurl did not create a transfer set; every request will fail.");
        return nullptr;
    }
    auto transport = std::make_unique<CurlTransport>(options, std::move(finish), multi);
    std::string error;
    if (!transport->Run(error)) {
        Log::Error("HTTP client could not start its worker thread (" + error + "); every request will fail.");
        return nullptr;
    }
    return transport;
}

} // namespace engine
