#include "engine/core/CharConv.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace engine {

namespace {

// printf and strtod in the "C" locale, which the game never changes.
float Parse(const char* text, float) { return std::strtof(text, nullptr); }
double Parse(const char* text, double) { return std::strtod(text, nullptr); }

/// A finite positive value as decimal digits d1 d2 ... dn (no trailing zero) times
/// 10^(exponent - n + 1), that is d1.d2...dn × 10^exponent.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

/// printf's "d.ddde±x" as digits and exponent.
Decimal FromPrintf(const char* text) {
    Decimal d;
    const char* e = std::strchr(text, 'e');
    for (const char* c = text; c < e; ++c)
        if (*c != '.') d.digits += *c;
    d.exponent = std::atoi(e + 1);
    return d;
}

template <class T>
bool ReadsBack(const Decimal& d, T value) {
    std::string text = d.digits.substr(0, 1) + '.' + d.digits.substr(1) + 'e' + std::to_string(d.exponent);
    return Parse(text.c_str(), T{}) == value;
}

/// Adds `step` (+1 or -1) to the last digit, keeping their count; the exponent follows a carry
/// out of the first digit or a borrow from it (9.99e5 + 1 is 1.00e6, 1.00e6 - 1 is 9.99e5).
Decimal Step(Decimal d, int step) {
    std::string& digits = d.digits;
    const std::size_t n = digits.size();
    std::size_t i = n;
    if (step > 0) {
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits = "1" + std::string(n - 1, '0');
            ++d.exponent;
        } else {
            ++digits[i - 1];
        }
    } else {
        while (i > 0 && digits[i - 1] == '0') digits[--i] = '9';
        --digits[i - 1]; // the first digit is at least 1
        if (digits[0] == '0') {
            digits = std::string(n, '9');
            --d.exponent;
        }
    }
    return d;
}

/// The fewest digits that read back to `value` (finite, positive) and, of those, the nearest to
/// it, as the standard libraries' Ryu gives. printf's n digits are the nearest n-digit decimal;
/// when they miss, a neighbour can still read back where the value's rounding interval is
/// lopsided (at a power of two the gap below is half the gap above). At max_digits10 the
/// nearest always reads back.
template <class T>
Decimal Shortest(T value) {
    Decimal d;
    for (int n = 1; n <= std::numeric_limits<T>::max_digits10; ++n) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*e", n - 1, static_cast<double>(value));
        d = FromPrintf(text);
        if (Parse(text, T{}) == value) break;
        if (const Decimal up = Step(d, 1); ReadsBack(up, value)) {
            d = up;
            break;
        }
        if (const Decimal down = Step(d, -1); ReadsBack(down, value)) {
            d = down;
            break;
        }
    }
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

std::string FixedText(const Decimal& d, double value) {
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent >= n - 1) {
        // Whole: padding the digits with zeros could say another number than the value (1e20f
        // is 100000002004087734272), so the exact whole number, as the standard libraries do.
        if (d.exponent == n - 1) return d.digits;
        char text[400];
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    if (d.exponent >= 0) return d.digits.substr(0, d.exponent + 1) + '.' + d.digits.substr(d.exponent + 1);
    return "0." + std::string(-d.exponent - 1, '0') + d.digits;
}

std::string ScientificText(const Decimal& d) {
    std::string text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) text += '.' + d.digits.substr(1);
    const int magnitude = std::abs(d.exponent);
    text += d.exponent < 0 ? "e-" : "e+";
    if (magnitude < 10) text += '0';
    return text + std::to_string(magnitude);
}

template <class T>
std::to_chars_result Write(char* first, char* last, T value, bool fixed) {
    std::string text = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) {
        text += "nan";
    } else if (std::isinf(value)) {
        text += "inf";
    } else if (value == 0) {
        text += "0";
    } else {
        const T magnitude = std::fabs(value);
        const Decimal d = Shortest(magnitude);
        std::string fixedText = FixedText(d, static_cast<double>(magnitude));
        if (fixed) {
            text += fixedText;
        } else {
            std::string scientific = ScientificText(d);
            text += fixedText.size() <= scientific.size() ? fixedText : scientific;
        }
    }
    if (last - first < static_cast<std::ptrdiff_t>(text.size())) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// Whether [p, last) starts with `word`, ignoring case.
bool StartsWithWord(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p) {
        if (p == last) return false;
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *word) return false;
    }
    return true;
}

template <class T>
std::from_chars_result Read(const char* first, const char* last, T& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;

    if (StartsWithWord(p, last, "inf")) {
        p += StartsWithWord(p, last, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return {p, std::errc()};
    }
    if (StartsWithWord(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') { // nan(n-char-sequence) when the parenthesis closes
            const char* q = p + 1;
            while (q != last && (IsDigit(*q) || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || *q == '_'))
                ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
        return {p, std::errc()};
    }

    const char* start = p;
    bool anyDigit = false;
    while (p != last && IsDigit(*p)) ++p, anyDigit = true;
    if (p != last && *p == '.') {
        ++p;
        while (p != last && IsDigit(*p)) ++p, anyDigit = true;
    }
    if (!anyDigit) return {first, std::errc::invalid_argument};
    bool nonZero = false;
    for (const char* c = start; c != p; ++c) nonZero = nonZero || (*c >= '1' && *c <= '9');
    if (p != last && (*p == 'e' || *p == 'E')) { // an exponent only when digits follow
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && IsDigit(*q)) {
            while (q != last && IsDigit(*q)) ++q;
            p = q;
        }
    }

    const std::string text(first, p);
    errno = 0;
    const T parsed = Parse(text.c_str(), T{});
    if (errno == ERANGE && (std::isinf(parsed) || (parsed == 0 && nonZero))) return {p, std::errc::result_out_of_range};
    value = parsed;
    return {p, std::errc()};
}

} // namespace

namespace detail {
std::to_chars_result OwnToChars(char* first, char* last, float value, bool fixed) {
    return Write(first, last, value, fixed);
}
std::to_chars_result OwnToChars(char* first, char* last, double value, bool fixed) {
    return Write(first, last, value, fixed);
}
std::from_chars_result OwnFromChars(const char* first, const char* last, float& value) {
    return Read(first, last, value);
}
std::from_chars_result OwnFromChars(const char* first, const char* last, double& value) {
    return Read(first, last, value);
}
} // namespace detail

#if defined(__cpp_lib_to_chars)
std::to_chars_result ToChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }
std::to_chars_result ToChars(char* first, char* last, double value) { return std::to_chars(first, last, value); }
std::to_chars_result ToCharsFixed(char* first, char* last, float value) {
    return std::to_chars(first, last, value, std::chars_format::fixed);
}
std::to_chars_result ToCharsFixed(char* first, char* last, double value) {
    return std::to_chars(first, last, value, std::chars_format::fixed);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
#else
std::to_chars_result ToChars(char* first, char* last, float value) { return detail::OwnToChars(first, last, value, false); }
std::to_chars_result ToChars(char* first, char* last, double value) { return detail::OwnToChars(first, last, value, false); }
std::to_chars_result ToCharsFixed(char* first, char* last, float value) {
    return detail::OwnToChars(first, last, value, true);
}
std::to_chars_result ToCharsFixed(char* first, char* last, double value) {
    return detail::OwnToChars(first, last, value, true);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return detail::OwnFromChars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return detail::OwnFromChars(first, last, value);
}
#endif

} // namespace engine
