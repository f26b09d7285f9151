#include "game/localisation/CSVDownloader.hpp"

#include "engine/core/CoroutineSupport.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Utf8.hpp"
#include "engine/platform/HttpClient.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/Settings.hpp"
#include "game/localisation/SheetParser.hpp"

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

bool IsUtf8(std::string_view text) {
    char32_t code = 0;
    for (std::size_t pos = 0; pos < text.size();)
        if (!engine::utf8::Decode(text, pos, code)) return false;
    return true;
}

/// Byte offset of the '=' found at character position `characterIndex` (0 to 4).
std::size_t ByteOffsetOfCharacter(std::string_view text, int characterIndex) {
    int seen = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuationByte(text[i]) && ++seen == characterIndex) return i;
    }
    return text.size();
}

/// The downloaded body as the log shows it: whole when short, else its first lines (cut at a
/// character boundary) and the total size, so a large sheet does not flood the log every start.
std::string LogPreview(std::string_view body) {
    constexpr int kLines = 3;
    constexpr std::size_t kMaxBytes = 240;
    std::size_t end = 0;
    for (int line = 0; line < kLines && end < body.size(); ++line) {
        const std::size_t lineFeed = body.find('\n', end);
        end = lineFeed == std::string_view::npos ? body.size() : lineFeed + 1;
    }
    if (end > kMaxBytes) {
        end = kMaxBytes;
        while (end > 0 && IsContinuationByte(body[end])) --end;
    }
    if (end >= body.size()) return std::string(body);
    return std::string(body.substr(0, end)) + "... (" + std::to_string(body.size()) + " bytes in all)";
}

/// What the fallback line says after "...Download Error: " for an answer that is not used.
std::string StatusText(const engine::HttpResult& result) {
    std::string text = "HTTP status " + std::to_string(result.status);
    if (!result.reason.empty()) text += " " + result.reason;
    return text;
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
    // Why the download is not used; empty when it is. An error page, or a 200 answer that is not
    // a sheet (a captive portal's page, a truncated file), must never replace the stored copy.
    std::string why;
    std::string version;
    std::string body;
    if (!result.transportOk) {
        why = result.error;
    } else if (!result.Succeeded()) {
        why = StatusText(result);
    } else if (equalsIndex == -1) {
        why = "the download does not start with a version and '=' (" + std::to_string(result.body.size()) + " bytes)";
    } else {
        const std::string_view text = result.body;
        const std::size_t equals = ByteOffsetOfCharacter(text, equalsIndex);
        std::string notASheet = IsUtf8(text.substr(0, equals)) ? SheetParser::WhyNotASheet(text.substr(equals + 1))
                                                               : "its version is not UTF-8 text";
        if (!notASheet.empty()) {
            why = "the download is not a translation sheet: " + notASheet;
        } else {
            version = std::string(text.substr(0, equals));
            body = std::string(text.substr(equals + 1));
        }
    }
    std::optional<std::string> data;
    if (!why.empty() || !result.transportOk) {
        Log::Error("...Download Error: " + why);
        if (engine::Prefs::HasKey(LastDataDownloaded)) data = engine::Prefs::GetString(LastDataDownloaded);
        Log::Error("Using stale data version: " + engine::Prefs::GetString(LastDataDownloadedVersion));
    } else {
        Log::Error("...Downloaded Data: " + LogPreview(body));
        engine::Prefs::SetString(LastDataDownloaded, body);
        engine::Prefs::SetString(LastDataDownloadedVersion, version);
        Log::Error("...Downloaded version: " + version);
        data = std::move(body);
    }
    if (onCompleted) onCompleted(std::move(data));
}

} // namespace game
