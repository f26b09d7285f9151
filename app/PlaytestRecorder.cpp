#include "app/PlaytestRecorder.hpp"

#include "app/RecordedInput.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/DeviceClock.hpp"

namespace app {

PlaytestRecorder::PlaytestRecorder(const std::filesystem::path& file) : path_(file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        error_ = "cannot record to " + file.string() + ": it is a folder";
        return;
    }
    out_.open(file, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out_) error_ = "cannot record to " + file.string() + ": the file cannot be written";
}

PlaytestRecorder::~PlaytestRecorder() {
    if (input_) input_->onApplied = nullptr;
}

void PlaytestRecorder::Start(engine::Engine& engine, std::uint64_t seed) {
    if (!ok()) return;
    framesWritten_ = engine::Time::frameCount();
    Line("# What the player did, recorded by supermarket --record; replay it with --playtest.");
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
    CatchUpTo(engine::Time::frameCount() + 1);
    Line(std::string(line));
}

void PlaytestRecorder::EndCommand() {
    if (input_) framesWritten_ = engine::Time::frameCount();
}

bool PlaytestRecorder::Finish() {
    if (!ok()) return false;
    if (input_) {
        CatchUpTo(engine::Time::frameCount() + 1);
        input_->onApplied = nullptr;
        input_ = nullptr;
    }
    out_.close();
    if (out_.fail()) error_ = "writing the recording " + path_.string() + " failed";
    return ok();
}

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
    out_ << text << '\n';
    out_.flush();
}

} // namespace app
