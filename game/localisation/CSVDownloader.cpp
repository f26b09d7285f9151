#include "game/localisation/CSVDownloader.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/HttpClient.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/Settings.hpp"

#include <coroutine>
#include <cstddef>
#include <memory>
#include <utility>

namespace game {
namespace {

using engine::Log;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

/// Counts UTF-8 characters, stopping once `limit` is reached.
std::size_t CountCharacters(std::string_view text, std::size_t limit) {
    std::size_t count = 0;
    for (char c : text) {
        if (!IsContinuationByte(c) && ++count >= limit) return count;
    }
    return count;
}

/// Byte offset of the '=' found at character position `characterIndex` (0 to 4).
std::size_t ByteOffsetOfCharacter(std::string_view text, int characterIndex) {
    int seen = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuationByte(text[i]) && ++seen == characterIndex) return i;
    }
    return text.size();
}

/// Shared between the request's callback and the routine that waits for it, so neither
/// outliving the other matters.
struct PendingRequest {
    bool done = false;
    engine::HttpResult result;
};

/// Resumes the routine in the first frame after the request has finished. It holds only a
/// pointer (the routine's frame owns the request state), so copying it costs nothing.
struct RequestFinished {
    const PendingRequest* request;
    bool await_ready() const noexcept { return request->done; }
    void await_suspend(std::coroutine_handle<> handle) const {
        const PendingRequest* watched = request;
        engine::Engine::Current()->Schedule(engine::Engine::WaitKind::Condition, 0.0,
                                            [watched] { return watched->done; }, handle);
    }
    void await_resume() const noexcept {}
};

} // namespace

std::string CSVDownloader::k_sheetDocID() { return engine::Settings::Get("sheet_doc_id", "local"); }

std::string CSVDownloader::url() {
    const std::string host = engine::Settings::Get("sheet_host", "file://" SUPERMARKET_CONTENT_DIR "/sheet");
    return host + "/spreadsheets/d/" + k_sheetDocID() + "/export?format=csv";
}

int CSVDownloader::ExtractEqualsIndex(std::string_view download) {
    if (download.empty() || CountCharacters(download, 10) < 10) return -1;
    int position = 0;
    for (std::size_t i = 0; i < download.size() && position < 5; ++i) {
        if (IsContinuationByte(download[i])) continue;
        if (download[i] == '=') return position;
        ++position;
    }
    Log::Error("Could not find a '=' at the start of the CVS");
    return -1;
}

engine::Coroutine CSVDownloader::DownloadData(OnCompleted onCompleted, engine::Component* owner) {
    if (owner != nullptr) return owner->StartAsync(DownloadRoutine(std::move(onCompleted)));
    return engine::Routines::Start(DownloadRoutine(std::move(onCompleted)));
}

engine::Task CSVDownloader::DownloadRoutine(OnCompleted onCompleted) {
    co_await engine::EndOfFrame{};

    auto pending = std::make_shared<PendingRequest>();
    const std::string address = url();
    Log::Error("Starting Download...");
    const auto id = engine::HttpClient::Instance().Get(address, [pending](const engine::HttpResult& result) {
        pending->result = result;
        pending->done = true;
    });
    if (id == 0) {
        pending->result.error = "the HTTP client is shut down";
        pending->done = true;
    }
    co_await RequestFinished{pending.get()};

    const engine::HttpResult& result = pending->result;
    const int equalsIndex = ExtractEqualsIndex(result.body);
    // An error page that happens to hold an early '=' must not replace the stored sheet.
    const bool errorStatus = result.transportOk && !result.Succeeded();
    std::optional<std::string> data;
    if (!result.transportOk || equalsIndex == -1 || errorStatus) {
        std::string why = result.error;
        if (errorStatus && equalsIndex != -1) why = "HTTP status " + std::to_string(result.status);
        Log::Error("...Download Error: " + why);
        if (engine::Prefs::HasKey(LastDataDownloaded)) data = engine::Prefs::GetString(LastDataDownloaded);
        Log::Error("Using stale data version: " + engine::Prefs::GetString(LastDataDownloadedVersion));
    } else {
        const std::string_view text = result.body;
        const std::size_t equals = ByteOffsetOfCharacter(text, equalsIndex);
        const std::string version(text.substr(0, equals));
        std::string body(text.substr(equals + 1));
        Log::Error("...Downloaded Data: " + body);
        engine::Prefs::SetString(LastDataDownloaded, body);
        engine::Prefs::SetString(LastDataDownloadedVersion, version);
        Log::Error("...Downloaded version: " + version);
        data = std::move(body);
    }
    if (onCompleted) onCompleted(std::move(data));
}

} // namespace game
