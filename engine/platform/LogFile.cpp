#include "engine/platform/LogFile.hpp"

#include "engine/core/Log.hpp"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

/// Wall-clock time of day, "HH:MM:SS.mmm", for reading a log beside a player's account of it.
std::string TimeOfDay() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

} // namespace

LogFile::LogFile(const std::filesystem::path& folder) : path_(folder / FileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path_, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // Someone else's folder or pipe under our name: never renamed, never written.
        error_ = "the log file " + path_.string() + (fs::is_directory(status) ? " is a folder" : " is not a regular file");
        return;
    }
    std::string notKept;
    if (fs::exists(status)) {
        fs::rename(path_, folder / PreviousFileName, ec);
        if (ec) notKept = ec.message();
    }
    // O_NONBLOCK: a pipe put under the name meanwhile fails the open instead of holding it up.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (notKept.empty() ? O_TRUNC : O_APPEND);
    fd_ = ::open(path_.c_str(), flags, 0644);
    struct stat opened {};
    if (fd_ >= 0 && (::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) {
        error_ = "cannot write the log file " + path_.string();
        return;
    }
    sinkId_ = Log::AddSink([this](LogLevel level, std::string_view text) {
        std::string line = TimeOfDay() + " [";
        line.append(ToString(level)).append("] ").append(text);
        line += '\n';
        std::lock_guard lock(mutex_);
        // Straight to the file, so a crash right after a line still leaves it there.
        for (std::size_t done = 0; done < line.size();) {
            const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return; // a full disk loses log lines, never the game
            done += static_cast<std::size_t>(n);
        }
    });
    // Keeping the old log matters less than writing this run's; both are in the one file now.
    if (!notKept.empty())
        Log::Warning("The previous log could not be moved aside as " + (folder / PreviousFileName).string() + " (" +
                     notKept + "); this run's lines follow it in " + path_.string() + ".");
}

LogFile::~LogFile() {
    if (sinkId_ != 0) Log::RemoveSink(sinkId_);
    if (fd_ >= 0) ::close(fd_);
}

} // namespace engine
