#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace engine {
class Engine;
class InputSystem;
} // namespace engine

namespace app {

/// Writes what the player does as a playtest script that replays it: every input event in the
/// frame it was applied (`input ...`), the frames between them (`frames N`), the screen size,
/// the seed, and the script commands that change state without input (`load`, `set`, `restart`,
/// `seed`) when a playtest is being recorded. Each line reaches the file as it happens, so a
/// crash leaves the recording up to it.
class PlaytestRecorder {
public:
    /// Opens `file` for writing (replacing it); `error()` says why when it cannot.
    explicit PlaytestRecorder(const std::filesystem::path& file);
    ~PlaytestRecorder();
    PlaytestRecorder(const PlaytestRecorder&) = delete;
    PlaytestRecorder& operator=(const PlaytestRecorder&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    /// Starts listening to the engine's input from its current frame; writes `seed`.
    void Start(engine::Engine& engine, std::uint64_t seed);
    /// A script command that changes state by itself, written at this point of the frames.
    void BeginCommand(std::string_view line);
    /// The command written by BeginCommand has finished; the frames it ran are its own.
    void EndCommand();
    /// Writes the frames left, stops listening and closes the file; false when a write failed.
    bool Finish();

private:
    /// Writes `frames N` so that the replay has run the frames before `frame`.
    void CatchUpTo(long long frame);
    void WriteScreenIfChanged();
    void Line(const std::string& text);

    std::filesystem::path path_;
    std::ofstream out_;
    std::string error_;
    engine::InputSystem* input_ = nullptr;
    long long framesWritten_ = 0; ///< the engine frame the replay has reached so far
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

} // namespace app
