#include "engine/platform/LogFile.hpp"

#include "engine/core/Log.hpp"

#include <chrono>
#include <ctime>
#include <system_error>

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
    if (fs::exists(path_, ec)) {
        fs::rename(path_, folder / PreviousFileName, ec);
        // Keeping the old log matters less than writing this run's, so go on either way.
        if (ec) Log::Warning("The previous log " + path_.string() + " could not be kept: " + ec.message());
    }
    out_.open(path_, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out_) {
        error_ = "cannot write the log file " + path_.string();
        return;
    }
    sinkId_ = Log::AddSink([this](LogLevel level, std::string_view text) {
        std::lock_guard lock(mutex_);
        out_ << TimeOfDay() << " [" << ToString(level) << "] " << text << '\n';
        out_.flush(); // a crash right after a line still leaves it in the file
    });
}

LogFile::~LogFile() {
    if (sinkId_ != 0) Log::RemoveSink(sinkId_);
}

} // namespace engine
