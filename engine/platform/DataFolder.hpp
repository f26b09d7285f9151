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

/// One running copy of the game per data folder: a lock on a file in the folder, held from
/// before anything in it is touched (the log, the save, --fresh) until destruction. The lock
/// belongs to its own open file (flock), so no other file's opening or closing drops it, and it
/// ends with the process however that ends.
class DataFolderLock {
public:
    /// Name of the lock file inside the data folder; it holds the owner's process id.
    static constexpr const char* FileName = "supermarket.lock";

    /// Takes the lock on `folder` without waiting. Not ok() when another copy holds it; when the
    /// folder cannot be locked at all (no lock file, a file system without locks) the game may
    /// go on without it, and warning() says why.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool ok() const { return error_.empty(); }
    /// One sentence: another copy holds the folder, with its process id when known.
    const std::string& error() const { return error_; }
    /// Why the folder is not locked though no other copy holds it; empty when it is locked.
    const std::string& warning() const { return warning_; }

private:
    int fd_ = -1;
    std::string error_;
    std::string warning_;
};

} // namespace engine
