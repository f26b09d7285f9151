#pragma once

// std::to_chars and std::from_chars for every number type the engine writes and reads, so
// saves, settings and scripts read the same everywhere whatever the locale. Integers and, where
// the standard library has them, floats go straight to it; the web build's libc++ has no
// floating-point ones, and there our own give the same text and the same errors: the shortest
// text that reads back to the same value (fixed or scientific, whichever is shorter), and the
// standard's grammar when reading (no '+', no spaces, no hexadecimal; out_of_range and the value
// untouched when it overflows or underflows to zero).

#include <charconv>
#include <concepts>
#include <system_error>

namespace engine {

std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, double value);
/// The shortest fixed-point text that reads back to `value` (std::chars_format::fixed).
std::to_chars_result ToCharsFixed(char* first, char* last, float value);
std::to_chars_result ToCharsFixed(char* first, char* last, double value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);
std::from_chars_result FromChars(const char* first, const char* last, double& value);

template <std::integral T>
std::to_chars_result ToChars(char* first, char* last, T value) {
    return std::to_chars(first, last, value);
}
template <std::integral T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    return std::from_chars(first, last, value);
}

namespace detail {
// Our own, built everywhere so the tests hold them to the standard library's.
std::to_chars_result OwnToChars(char* first, char* last, float value, bool fixed);
std::to_chars_result OwnToChars(char* first, char* last, double value, bool fixed);
std::from_chars_result OwnFromChars(const char* first, const char* last, float& value);
std::from_chars_result OwnFromChars(const char* first, const char* last, double& value);
} // namespace detail

} // namespace engine
