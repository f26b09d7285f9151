// The browser's transfers: each GET goes to the browser (emscripten_fetch), which follows
// redirects itself and answers between frames on the main thread. file:// URLs name the site's
// packed files and are read at once.

#include "engine/platform/HttpTransport.hpp"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <unordered_map>
#include <utility>

namespace engine {
namespace {

// emscripten_fetch_close frees a transfer without stopping the browser's request, which would
// later write its answer into the freed record; the request is aborted first (that also marks
// the record done, so closing reports no error of its own).
EM_JS(void, AbortBrowserRequest, (unsigned id), {
    var request = Fetch.xhrs[id - 1];
    if (request) request.abort();
});

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// The path a file:// URL names: its query and fragment cut, %XX escapes decoded.
std::string FilePath(const std::string& url) {
    std::string path = url.substr(std::strlen("file://"));
    path = path.substr(0, path.find_first_of("?#"));
    std::string decoded;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const int high = path[i] == '%' && i + 2 < path.size() ? HexValue(path[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(path[i + 2]) : -1;
        if (low >= 0) {
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += path[i];
        }
    }
    return decoded;
}

HttpResult ReadPackedFile(const std::string& url, std::size_t maxBodyBytes) {
    const std::string path = FilePath(url);
    std::ifstream in(path, std::ios::binary);
    if (!in) return HttpTransportError("Couldn't open file " + path);
    HttpResult result;
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        const auto count = static_cast<std::size_t>(in.gcount());
        if (count > maxBodyBytes - result.body.size()) return HttpTransportError(HttpTooLargeMessage(maxBodyBytes));
        result.body.append(buffer, count);
    }
    if (in.bad()) return HttpTransportError("Couldn't read file " + path);
    result.transportOk = true;
    return result;
}

class FetchTransport final : public HttpTransport {
public:
    FetchTransport(const HttpClient::Options& options, Finish finish)
        : options_(options), finish_(std::move(finish)) {}
    ~FetchTransport() override { Stop(); }

    void Start(std::uint64_t id, const std::string& url) override {
        if (url.rfind("file://", 0) == 0) {
            finish_(id, ReadPackedFile(url, options_.maxBodyBytes));
            return;
        }
        if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
            finish_(id, HttpTransportError("Unsupported protocol in " + url));
            return;
        }
        auto transfer = std::make_unique<Transfer>(Transfer{this, id, url, emscripten_get_now(), nullptr});
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        // Straight to the network: no copy kept in the browser's database.
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
        attr.timeoutMSecs = static_cast<unsigned long>(options_.totalTimeoutMs);
        attr.userData = transfer.get();
        attr.onsuccess = &FetchTransport::OnEnd;
        attr.onerror = &FetchTransport::OnEnd;
        attr.onprogress = &FetchTransport::OnProgress;
        Transfer* raw = transfer.get();
        active_.emplace(id, std::move(transfer));
        raw->fetch = emscripten_fetch(&attr, url.c_str());
        if (!raw->fetch && active_.contains(id)) {
            active_.erase(id);
            finish_(id, HttpTransportError("The browser refused the request for " + url));
        }
    }

    void Stop() override {
        auto active = std::move(active_);
        active_.clear();
        for (auto& [id, transfer] : active) Close(*transfer);
    }

    bool MovesWhileBlocked() const override { return false; }

private:
    struct Transfer {
        FetchTransport* owner;
        std::uint64_t id;
        std::string url;
        double startMs;
        emscripten_fetch_t* fetch;
    };

    static void Close(Transfer& transfer) {
        if (!transfer.fetch) return;
        emscripten_fetch_t* fetch = std::exchange(transfer.fetch, nullptr);
        AbortBrowserRequest(fetch->id);
        emscripten_fetch_close(fetch);
    }

    /// Ends `transfer` with `result`; the transfer is gone afterwards.
    void End(Transfer& transfer, HttpResult result) {
        const std::uint64_t id = transfer.id;
        auto it = active_.find(id);
        if (it == active_.end()) return;
        std::unique_ptr<Transfer> owned = std::move(it->second);
        active_.erase(it);
        Close(*owned);
        finish_(id, std::move(result));
    }

    static void OnProgress(emscripten_fetch_t* fetch) {
        auto* transfer = static_cast<Transfer*>(fetch->userData);
        FetchTransport& self = *transfer->owner;
        const std::uint64_t received = std::max(fetch->dataOffset + fetch->numBytes, fetch->totalBytes);
        if (received > self.options_.maxBodyBytes)
            self.End(*transfer, HttpTransportError(HttpTooLargeMessage(self.options_.maxBodyBytes)));
    }

    static void OnEnd(emscripten_fetch_t* fetch) {
        auto* transfer = static_cast<Transfer*>(fetch->userData);
        if (!transfer || !transfer->fetch) return; // being closed
        FetchTransport& self = *transfer->owner;
        HttpResult result;
        if (fetch->status == 0) {
            const double elapsed = emscripten_get_now() - transfer->startMs;
            result = HttpTransportError(
                elapsed + 50.0 >= static_cast<double>(self.options_.totalTimeoutMs)
                    ? "Timed out after " + std::to_string(self.options_.totalTimeoutMs) + " ms fetching " + transfer->url
                    : "The browser could not fetch " + transfer->url +
                          " (offline, refused, or the server does not allow this site to read it)");
        } else if (fetch->numBytes > self.options_.maxBodyBytes) {
            result = HttpTransportError(HttpTooLargeMessage(self.options_.maxBodyBytes));
        } else {
            result.transportOk = true;
            result.status = fetch->status;
            result.reason.assign(fetch->statusText, strnlen(fetch->statusText, sizeof fetch->statusText));
            if (fetch->data) result.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        }
        self.End(*transfer, std::move(result));
    }

    HttpClient::Options options_;
    Finish finish_;
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> active_;
};

} // namespace

std::unique_ptr<HttpTransport> HttpTransport::Create(const HttpClient::Options& options, Finish finish) {
    return std::make_unique<FetchTransport>(options, std::move(finish));
}

} // namespace engine
