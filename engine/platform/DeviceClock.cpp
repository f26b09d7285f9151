#include "engine/platform/DeviceClock.hpp"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace engine {
namespace {

std::mutex fixedMutex; // Now() may be read off the main thread (log lines)
std::optional<LocalDateTime> fixed;

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

/// Exactly `digits` decimal digits at `at` of `text`, or -1.
int Digits(std::string_view text, std::size_t at, std::size_t digits) {
    if (at + digits > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

LocalDateTime DeviceClock::Now() {
    {
        std::lock_guard lock(fixedMutex);
        if (fixed) return *fixed;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
            local.tm_sec > 59 ? 59 : local.tm_sec};
}

void DeviceClock::Fix(std::optional<LocalDateTime> moment) {
    std::lock_guard lock(fixedMutex);
    fixed = moment;
}

std::optional<LocalDateTime> DeviceClock::Fixed() {
    std::lock_guard lock(fixedMutex);
    return fixed;
}

std::optional<LocalDateTime> DeviceClock::Parse(std::string_view text) {
    // YYYY-MM-DD, then optionally THH:MM and :SS
    if (text.size() != 10 && text.size() != 16 && text.size() != 19) return std::nullopt;
    if (text[4] != '-' || text[7] != '-') return std::nullopt;
    LocalDateTime m;
    m.year = Digits(text, 0, 4);
    m.month = Digits(text, 5, 2);
    m.day = Digits(text, 8, 2);
    if (m.year < 1 || m.month < 1 || m.month > 12 || m.day < 1 || m.day > DaysIn(m.year, m.month)) return std::nullopt;
    if (text.size() == 10) return m;
    if (text[10] != 'T' || text[13] != ':') return std::nullopt;
    m.hour = Digits(text, 11, 2);
    m.minute = Digits(text, 14, 2);
    if (m.hour < 0 || m.hour > 23 || m.minute < 0 || m.minute > 59) return std::nullopt;
    if (text.size() == 16) return m;
    if (text[16] != ':') return std::nullopt;
    m.second = Digits(text, 17, 2);
    if (m.second < 0 || m.second > 59) return std::nullopt;
    return m;
}

std::string DeviceClock::Format(const LocalDateTime& m) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", m.year, m.month, m.day, m.hour, m.minute, m.second);
    return text;
}

} // namespace engine
