#pragma once

#include "engine/core/Task.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Component;
}

namespace game {

/// Fetches the translation sheet's CSV export and keeps the last good copy in the saved state,
/// which stands in when a later download fails.
class CSVDownloader {
public:
    /// Receives the CSV body to parse, or no text when neither a download nor a stored copy exists.
    using OnCompleted = std::function<void(std::optional<std::string> data)>;

    static constexpr const char* LastDataDownloaded = "LastDataDownloaded";
    static constexpr const char* LastDataDownloadedVersion = "LastDataDownloadedVersion";

    /// The sheet's document id: the setting "sheet_doc_id" (env SUPERMARKET_SHEET_DOC_ID).
    static std::string k_sheetDocID();
    /// Host + "/spreadsheets/d/" + document id + "/export?format=csv"; the host is the setting
    /// "sheet_host" (env SUPERMARKET_SHEET_HOST), by default the project's own sheet in content/.
    static std::string url();

    /// Starts the download routine: as an async routine of `owner` (it ends with the owner), or
    /// as a free routine when `owner` is null. `onCompleted` runs on the main thread, once.
    static engine::Coroutine DownloadData(OnCompleted onCompleted, engine::Component* owner = nullptr);

    /// Character position (0 to 4) of the first '=' of a finished download, or -1 when the text
    /// is shorter than 10 characters (silently) or has no '=' among its first five (logged).
    static int ExtractEqualsIndex(std::string_view download);

private:
    static engine::Task DownloadRoutine(OnCompleted onCompleted);
};

} // namespace game
