#include "app/PlaytestRecorder.hpp"

#include "app/RecordedInput.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/DeviceClock.hpp"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

namespace fs = std::filesystem;

/// `path` absolute, with every link of its existing part resolved and no trailing separator,
/// so two names of one place compare equal.
fs::path Resolved(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::absolute(path, ec);
    if (ec) resolved = path;
    if (fs::path canonical = fs::weakly_canonical(resolved, ec); !ec) resolved = canonical;
    resolved = resolved.lexically_normal();
    if (!resolved.has_filename() && resolved.has_relative_path()) resolved = resolved.parent_path();
    return resolved;
}

bool IsWithin(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o) return false;
    return true;
}

std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

} // namespace

std::string RecordTargetProblem(const fs::path& file, const fs::path& playtest, const fs::path& dataFolder) {
    std::error_code ec;
    const fs::path target = Resolved(file);
    // The same file by device and inode (a hard link, another spelling), or the same place
    // when the script does not exist and the recording would become it.
    if (!playtest.empty() && (fs::equivalent(file, playtest, ec) || target == Resolved(playtest)))
        return "--record would overwrite the --playtest script it plays";
    if (dataFolder.empty()) return {};
    const fs::path folder = Resolved(dataFolder);
    if (IsWithin(target, folder))
        return "--record " + file.string() + " lies in the data folder " + folder.string() +
               ", where the game keeps its save; record to a file outside it";
    if (fs::exists(file, ec) && fs::is_directory(folder, ec)) {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (fs::equivalent(it->path(), file, ec))
                return "--record " + file.string() + " is the data folder's " + it->path().filename().string() +
                       " under another name; record to a file outside the data folder";
        }
    }
    return {};
}

PlaytestRecorder::PlaytestRecorder(const fs::path& file) : path_(file) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (fs::is_directory(status)) {
        error_ = "cannot record to " + file.string() + ": it is a folder";
        return;
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        error_ = "cannot record to " + file.string() + ": it is not a regular file";
        return;
    }
    // Nothing is changed until Start; O_NONBLOCK keeps a pipe put there meanwhile from holding
    // the start up in open().
    constexpr int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    fd_ = ::open(file.c_str(), flags | O_CREAT | O_EXCL, 0644);
    created_ = fd_ >= 0;
    if (fd_ < 0 && errno == EEXIST) fd_ = ::open(file.c_str(), flags);
    if (fd_ < 0) {
        error_ = "cannot record to " + file.string() + ": the file cannot be written (" + Reason(errno) + ")";
        return;
    }
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        error_ = "cannot record to " + file.string() + ": it is not a regular file";
        ::close(fd_);
        fd_ = -1;
        return;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

PlaytestRecorder::~PlaytestRecorder() {
    if (input_) input_->onApplied = nullptr;
    if (fd_ >= 0) ::close(fd_);
    // A run that never started leaves no empty recording behind.
    if (created_ && !started_) ::unlink(path_.c_str());
}

void PlaytestRecorder::Start(engine::Engine& engine, std::uint64_t seed) {
    if (!ok()) return;
    if (::ftruncate(fd_, 0) != 0) {
        error_ = "cannot record to " + path_.string() + ": the file cannot be emptied (" + Reason(errno) + ")";
        return;
    }
    started_ = true;
    framesWritten_ = engine::Time::frameCount();
    Line(std::string(RecordingHeaderLine));
    Line("seed " + std::to_string(seed));
    // The date the store shows, so the replay shows the same one.
    Line("date " + engine::DeviceClock::Format(engine::DeviceClock::Now()));
    WriteScreenIfChanged();
    input_ = &engine.GetService<engine::InputSystem>();
    input_->onApplied = [this](const InputEvent& event) {
        // Applied in the frame being run: the replay queues it after the frames before this one.
        CatchUpTo(engine::Time::frameCount());
        WriteScreenIfChanged();
        Line("input " + FormatInput(event));
    };
}

void PlaytestRecorder::BeginCommand(std::string_view line) {
    if (!input_) return;
    // The current frame is already over here, so it counts too; in onApplied it is still running.
    CatchUpTo(engine::Time::frameCount() + 1);
    Line(std::string(line));
}

void PlaytestRecorder::EndCommand() {
    // The replayed command runs these frames by itself, so they count as reached and are not
    // written.
    if (input_) framesWritten_ = engine::Time::frameCount();
}

bool PlaytestRecorder::Finish() {
    if (fd_ < 0) return false;
    if (input_) {
        CatchUpTo(engine::Time::frameCount() + 1);
        input_->onApplied = nullptr;
        input_ = nullptr;
    }
    if (started_) Line(std::string(RecordingEndLine));
    if (::close(fd_) != 0 && ok()) error_ = "writing the recording " + path_.string() + " failed (" + Reason(errno) + ")";
    fd_ = -1;
    return ok();
}

// With framesWritten_ at 10, an event in frame 15 writes `frames 4` and leaves 14; a second event
// in frame 15 gives 0 and writes nothing.
void PlaytestRecorder::CatchUpTo(long long frame) {
    const long long frames = frame - 1 - framesWritten_;
    if (frames <= 0) return;
    Line("frames " + std::to_string(frames));
    framesWritten_ += frames;
}

void PlaytestRecorder::WriteScreenIfChanged() {
    if (engine::Screen::width() == screenWidth_ && engine::Screen::height() == screenHeight_) return;
    screenWidth_ = engine::Screen::width();
    screenHeight_ = engine::Screen::height();
    Line("screen " + std::to_string(screenWidth_) + " " + std::to_string(screenHeight_));
}

void PlaytestRecorder::Line(const std::string& text) {
    if (!ok() || fd_ < 0) return; // after a failed write the rest is not written: no end line either
    const std::string line = text + '\n';
    // Written straight to the file, so a crash right after still leaves the line in it.
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = "writing the recording " + path_.string() + " failed (" + Reason(n < 0 ? errno : ENOSPC) + ")";
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

} // namespace app
