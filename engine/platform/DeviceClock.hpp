#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A date and time of day on the device's calendar (its local time).
struct LocalDateTime {
    int year = 1970;
    int month = 1;  ///< 1..12
    int day = 1;    ///< 1..31, valid for the month
    int hour = 0;   ///< 0..23
    int minute = 0; ///< 0..59
    int second = 0; ///< 0..59

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

/// The device's date and time, the one place the game reads the calendar from. A run can fix it
/// (--date; tests, screenshots, playtests and benchmarks do), so that nothing they show or check
/// depends on the machine's date, time zone or locale. A fixed moment stands still.
class DeviceClock {
public:
    /// The fixed moment if one is set, otherwise the system's local date and time now.
    static LocalDateTime Now();
    /// Fixes Now() at `moment`; an empty optional gives the system's clock back.
    static void Fix(std::optional<LocalDateTime> moment);
    /// The fixed moment, if any.
    static std::optional<LocalDateTime> Fixed();

    /// Reads "YYYY-MM-DD" (midnight) or "YYYY-MM-DDTHH:MM[:SS]", years 1..9999; none when the
    /// text is not such a moment or names a day the month does not have.
    static std::optional<LocalDateTime> Parse(std::string_view text);
    /// "YYYY-MM-DDTHH:MM:SS", which Parse reads back.
    static std::string Format(const LocalDateTime& moment);
};

} // namespace engine
