#include "game/core/MoneyFormat.hpp"

#include "engine/core/CharConv.hpp"

#include <cmath>
#include <cstddef>

namespace game {

namespace {

// Zeros before the point: the minimum count of integer digits.
std::size_t MinIntegerDigits(std::string_view pattern) {
    // Without a point, substr takes the whole pattern. Only zeros count, so "#,##0.00" asks for
    // one digit.
    const std::size_t point = pattern.find('.');
    const std::string_view integerPart = pattern.substr(0, point);
    std::size_t zeros = 0;
    for (char c : integerPart)
        if (c == '0') ++zeros;
    return zeros;
}

} // namespace

std::string MoneyFormat::Format(float value, std::string_view pattern) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";

    // The shortest fixed form that reads back to the same float, e.g. "12.34" or "0.005".
    char buffer[64];
    const auto result = engine::ToCharsFixed(buffer, buffer + sizeof buffer, std::fabs(value));
    std::string digits(buffer, result.ptr);
    const std::size_t point = digits.find('.');
    std::string integer = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
    const bool roundUp = fraction.size() > 2 && fraction[2] >= '5';
    fraction.resize(2, '0');

    // Whole number of cents as decimal digits, then carry the rounding through it.
    std::string cents = (integer == "0" ? std::string() : integer) + fraction;
    if (roundUp) {
        int i = static_cast<int>(cents.size()) - 1;
        while (i >= 0 && cents[static_cast<std::size_t>(i)] == '9') cents[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) cents.insert(cents.begin(), '1');
        else ++cents[static_cast<std::size_t>(i)];
    }
    std::string whole = cents.substr(0, cents.size() - 2);
    const std::string decimals = cents.substr(cents.size() - 2);
    const std::size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? std::string() : whole.substr(firstNonZero);
    const std::size_t minDigits = MinIntegerDigits(pattern);
    if (whole.size() < minDigits) whole.insert(0, minDigits - whole.size(), '0');

    const bool isZero = whole.find_first_not_of('0') == std::string::npos && decimals == "00";
    return (value < 0 && !isZero ? "-" : "") + whole + "." + decimals;
}

std::string MoneyFormat::Dollars(float value, std::string_view pattern) { return "$" + Format(value, pattern); }

std::string MoneyFormat::General(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0.0f) return "0"; // no "-0"
    char buffer[64];
    const auto result = engine::ToChars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace game
