#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {
class Engine;
class InputSystem;
} // namespace engine

namespace app {

/// The first line of every recording: a playtest script that starts with it is a recording.
inline constexpr std::string_view RecordingHeaderLine =
    "# What the player did, recorded by supermarket --record; replay it with --playtest.";
/// The line a recording ends with once everything was written; a recording without it was cut
/// short (a crash, a full disk) and is not replayed.
inline constexpr std::string_view RecordingEndLine = "# The recording ends here, complete.";

/// Why the game must not record to `file`: it is the `playtest` script being played, under
/// whatever name, or it lies in `dataFolder` (the save, its log, the game's log). Empty when
/// `file` may be recorded to. Reads the file system only.
std::string RecordTargetProblem(const std::filesystem::path& file, const std::filesystem::path& playtest,
                                const std::filesystem::path& dataFolder);

/// Writes what the player does as a playtest script that replays it: every input event in the
/// frame it was applied (`input ...`), the frames between them (`frames N`), the screen size,
/// the seed, and the script commands that change state without input (`load`, `set`, `restart`,
/// `seed`) when a playtest is being recorded. Each line reaches the file as it happens, so a
/// crash leaves the recording up to it; `RecordingEndLine` closes a whole one.
class PlaytestRecorder {
public:
    /// Opens `file` for writing, or creates it, without changing it yet: a run that fails to
    /// start leaves an existing file as it was and removes one it created. `error()` says why
    /// when it cannot be written (a folder, a pipe or device, no such folder, no permission).
    explicit PlaytestRecorder(const std::filesystem::path& file);
    ~PlaytestRecorder();
    PlaytestRecorder(const PlaytestRecorder&) = delete;
    PlaytestRecorder& operator=(const PlaytestRecorder&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    /// Empties the file and starts listening to the engine's input from its current frame;
    /// writes the header, `seed`, `date` and the screen size.
    void Start(engine::Engine& engine, std::uint64_t seed);
    /// A script command that changes state by itself, written at this point of the frames.
    void BeginCommand(std::string_view line);
    /// The command written by BeginCommand has finished; the frames it ran are its own.
    void EndCommand();
    /// Writes the frames left and `RecordingEndLine`, stops listening and closes the file;
    /// false when a write failed.
    bool Finish();

private:
    /// Writes `frames N` so that the replay has run the frames before `frame`.
    void CatchUpTo(long long frame);
    void WriteScreenIfChanged();
    void Line(const std::string& text);

    std::filesystem::path path_;
    int fd_ = -1;
    bool created_ = false; ///< the file did not exist before this recorder
    bool started_ = false;
    std::string error_;
    engine::InputSystem* input_ = nullptr;
    long long framesWritten_ = 0; ///< the engine frame the replay has reached so far
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

} // namespace app
