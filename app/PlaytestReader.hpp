#pragma once

// The playtest script reader: one line to one Command, its form checked and nothing played.
// Private to the playtest driver (app/Playtest*.cpp); the script's form is told in Playtest.hpp.

#include "app/RecordedInput.hpp"

#include "engine/core/CharConv.hpp"
#include "engine/platform/DeviceClock.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

namespace app::playtest {

/// A line that did not hold; the reason is what the script's reader is told.
struct LineFailure {
    std::string reason;
};

/// Throws LineFailure with `reason` as one line: control characters a quoted word may carry
/// (`\n` in quotes) are written as escapes.
[[noreturn]] void Fail(std::string_view reason);

std::string_view Trim(std::string_view s);
/// The line up to a comment: a '#' at the start of a word, outside quotes.
std::string_view StripComment(std::string_view line);

/// The whole of `text` as a T (a leading '+' allowed); none for anything else, a float that is
/// not finite included.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [ptr, ec] = engine::FromChars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) return std::nullopt;
    return value;
}

/// An `until` or `expect` condition as read.
struct Condition {
    enum class Kind { Key, Active, Text, Log, At, Latin } kind = Kind::Key;
    std::string subject; ///< key name or path
    std::string op;
    std::string value;   ///< comparison value, expected text (shaped as the game shows Arabic) or log line
    std::vector<std::string> allowed; ///< `latin`: the words that may show
    bool absentValue = false;
    bool expectActive = false;
    std::string source;  ///< as written, for messages
};

/// One line as read, before anything is played; which members are set depends on the command.
struct Command {
    std::string name;        ///< empty for a blank or comment-only line
    std::string path;        ///< the object's path; the key's name for `key`, the stored key for `set`
    std::string word;        ///< a number as written: `load`'s index, `until`'s limit (for messages)
    std::string valueType;   ///< `set`: int, float or string
    std::string text;        ///< `type`'s text, `set`'s string value
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::uint64_t seed = 0;
    engine::LocalDateTime date; ///< `date`
    int buildIndex = 0;
    double seconds = 0.0;
    std::vector<float> fractions; ///< `slide`: where the finger goes along the track, in order
    long long frames = 0;    ///< `frames`
    int width = 0;           ///< `screen`
    int height = 0;
    InputEvent event;        ///< `input`
    Condition condition;
    std::string line;        ///< the line as a recording writes it again
};

/// Reads one script line without playing it; a malformed line fails with its reason.
Command ReadCommand(std::string_view rawLine);

/// Whether any line holds more than blanks and a comment.
bool HasCommand(std::string_view script);

/// Why a recording cannot be replayed as it was recorded: it starts with the recorder's header
/// but lacks the line the recorder ends a whole recording with, so it was cut short and its last
/// line may be cut in the middle (a number that lost digits). Empty for a whole recording and for
/// a hand-written script.
std::string CutRecordingProblem(std::string_view script);

} // namespace app::playtest
