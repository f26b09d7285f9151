#pragma once

// The per-user folder that holds the save file and other data the game writes.

#include <filesystem>
#include <string>

namespace engine {

/// A usable data folder, or a sentence saying why there is none.
struct DataFolderResult {
    std::filesystem::path path;
    std::string error;

    bool ok() const { return error.empty(); }
};

class DataFolder {
public:
    /// Name of the key-value store's database file inside the data folder.
    static constexpr const char* SaveFileName = "save.db";

    /// $XDG_DATA_HOME/supermarket when that variable is an absolute path, else
    /// $HOME/.local/share/supermarket; empty when neither variable is usable.
    static std::filesystem::path DefaultPath();
    /// Resolves `overridePath` (or the default when empty) to an absolute path without
    /// creating anything; an error only when there is no path at all or it is not a folder.
    static DataFolderResult Locate(const std::filesystem::path& overridePath = {});
    /// Resolves `overridePath` (or the default when empty), creates it with its
    /// parents and checks that it is a writable folder.
    static DataFolderResult Prepare(const std::filesystem::path& overridePath = {});
    /// The save file inside `folder`.
    static std::filesystem::path SaveFile(const std::filesystem::path& folder) { return folder / SaveFileName; }
};

} // namespace engine
