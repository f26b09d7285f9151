#pragma once

#include <filesystem>
#include <mutex>
#include <string>

namespace engine {

/// Writes every logged line to a file in the data folder while it lives, so a player can attach
/// it to a report. The file of the run before is kept beside it; older ones are dropped.
class LogFile {
public:
    static constexpr const char* FileName = "supermarket.log";
    static constexpr const char* PreviousFileName = "supermarket.previous.log";

    /// Moves an existing log aside as the previous run's and opens a new one in `folder`; when the
    /// old one cannot be moved, this run's lines follow it in the same file. Something other than
    /// a file under the log's name (a folder, a pipe) is left alone. When there is no file to
    /// write, the game goes on without one; `error()` says why.
    explicit LogFile(const std::filesystem::path& folder);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::string error_;
    std::mutex mutex_;
    int fd_ = -1;
    int sinkId_ = 0;
};

} // namespace engine
