#pragma once

#include <string>
#include <string_view>

namespace game {

/// Money as the game shows it: two decimals, with at least as many digits before the point as
/// the pattern has zeros there ("#.00": 0.5 -> ".50"; "#0.00": "0.50"; "#00.00": "00.50").
/// Halves round away from zero on the float's shortest decimal form (2.675f -> "2.68").
/// The decimal separator is always ".".
struct MoneyFormat {
    /// `value` formatted with `pattern` ("#.00", "#0.00" or "#00.00"; any "#…0.00" works).
    static std::string Format(float value, std::string_view pattern);
    /// "$" followed by Format(value, pattern).
    static std::string Dollars(float value, std::string_view pattern);
    /// The general number form: the shortest text that reads back to the same float, with no
    /// fixed decimals (12 -> "12", 7.5 -> "7.5", 2.75 -> "2.75").
    static std::string General(float value);
};

} // namespace game
