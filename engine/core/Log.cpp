/*
 * Sends each log line to stderr unless muted, then to the registered sinks in the order they were
 * added. The sinks, id counter and mute count sit in one shared state, locked by the same mutex
 * for each write or change. LogCapture builds on this: it can mute the console, registers a sink
 * that stores lines, and undoes both when destroyed.
 */
#include "engine/core/Log.hpp"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    // A count, not a flag, so captures can nest: two mutes give 2, and stderr returns only after
    // two enables.
    int consoleMuted = 0;
};

LogState& State() {
    static LogState state;
    return state;
}

} // namespace

std::string_view ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (state.consoleMuted == 0) {
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(ToString(level).size()), ToString(level).data(),
                     static_cast<int>(text.size()), text.data());
    }
    // Sinks run while the mutex is held, so a sink must not call Log, which would lock it again.
    for (auto& [id, sink] : state.sinks) sink(level, text);
}

int Log::AddSink(Sink sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const int id = state.nextId++;
    state.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.sinks, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetConsoleEnabled(bool enabled) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.consoleMuted += enabled ? -1 : 1;
    // An enable without an earlier mute stays at 0, so the next mute still takes effect.
    if (state.consoleMuted < 0) state.consoleMuted = 0;
}

LogCapture::LogCapture(bool silenceConsole) : silenced_(silenceConsole) {
    if (silenced_) Log::SetConsoleEnabled(false);
    sinkId_ = Log::AddSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() {
    // The sink holds `this`, so it must be gone before lines_ is destroyed.
    Log::RemoveSink(sinkId_);
    if (silenced_) Log::SetConsoleEnabled(true);
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::ContainsFragment(std::string_view fragment, LogLevel level) const {
    for (const auto& line : lines_)
        if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
    return false;
}

std::size_t LogCapture::Count(std::string_view text) const {
    std::size_t n = 0;
    for (const auto& line : lines_)
        if (line.text == text) ++n;
    return n;
}

} // namespace engine
