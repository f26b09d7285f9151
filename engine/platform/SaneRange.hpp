#pragma once

// The range a number read from the save must lie in before the game uses it. An
// edited or damaged save can hold NaN, infinity or absurd sizes; such a value is
// replaced by the reader's default and reported in one error line, and the stored
// value itself is left alone (the next write of the key replaces it).

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace engine {

/// A closed range [lowest, highest] for saved ints or floats.
template <class T>
struct SaneRange {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, std::int32_t>, "saved numbers are int or float");

    T lowest;
    T highest;

    /// True when `value` lies in the range; NaN never does.
    constexpr bool Contains(T value) const { return value >= lowest && value <= highest; }

    /// `value` when it lies in the range; else `fallback`, with one error line naming `what`,
    /// the value and the range. A reader that asks every frame reports a value once.
    T Check(std::string_view what, T value, T fallback) const;

    /// The number stored under `key` in the current store, checked as Check does; an absent key
    /// (or one of another type) gives `fallback` without a message, as a plain read would.
    T Read(std::string_view key, T fallback) const;
};

extern template struct SaneRange<float>;
extern template struct SaneRange<std::int32_t>;

namespace detail {
/// Forgets which bad values were reported (the current store changed).
void ForgetReportedValues();
} // namespace detail

} // namespace engine
