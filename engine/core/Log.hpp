#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// Name of a level as written in the default sink: "info", "warning", "error".
std::string_view ToString(LogLevel level);

/// The game's log. Texts are written exactly as given; the default sink prints
/// "[level] text" to stderr. Safe to call from any thread (sinks run under a lock).
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    /// Adds a sink that receives every later line; returns its id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    /// Turns the stderr sink on or off (tests and the playtest driver keep stderr quiet).
    static void SetConsoleEnabled(bool enabled);
};

/// Collects every line logged while it lives; tests use it to check log texts.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    explicit LogCapture(bool silenceConsole = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    /// True when some line's text equals `text` exactly.
    bool Contains(std::string_view text) const;
    /// True when some line of `level` contains `fragment`.
    bool ContainsFragment(std::string_view fragment, LogLevel level) const;
    std::size_t Count(std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    int sinkId_ = 0;
    bool silenced_ = false;
};

} // namespace engine
