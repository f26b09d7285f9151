// Our own float and double conversions (what the web build, whose libc++ has none, uses) against
// the standard library's on this build: the same text, the same errors, the same values.
#include "engine/core/CharConv.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using engine::detail::OwnFromChars;
using engine::detail::OwnToChars;

template <class T>
std::string StdText(T value, bool fixed) {
    char text[2000];
    const auto r = fixed ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
                         : std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

template <class T>
std::string OwnText(T value, bool fixed) {
    char text[2000];
    const auto r = OwnToChars(text, text + sizeof text, value, fixed);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(text, r.ptr);
}

/// Every value as both the standard library and we write it, plain and fixed; the first few
/// differences are named.
template <class T>
void ExpectSameText(const std::vector<T>& values) {
    int differences = 0;
    for (T v : values)
        for (bool fixed : {false, true}) {
            const std::string want = StdText(v, fixed), got = OwnText(v, fixed);
            if (want != got && ++differences <= 10)
                ADD_FAILURE() << (fixed ? "fixed " : "") << "value " << want << " written " << got;
        }
    EXPECT_EQ(differences, 0);
}

/// The values where shortest-text writers go wrong: both ends of each range, every power of two
/// (where the rounding interval is lopsided) and its neighbours, powers of ten, and whole
/// numbers past the last exact digit.
template <class T>
std::vector<T> EdgeValues() {
    using L = std::numeric_limits<T>;
    std::vector<T> values = {T(0), -T(0), L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN(),
                             L::denorm_min(), L::min(), L::max(), L::lowest(), L::epsilon(),
                             T(0.1), T(0.3), T(1) / T(3), T(100), T(1e7), T(123456789), T(16777217),
                             T(9007199254740993.0), T(5e-5), T(123e-10), T(0.005), T(12.34)};
    for (int e = L::min_exponent - L::digits; e <= L::max_exponent; ++e) {
        const T p = std::ldexp(T(1), e);
        if (!std::isfinite(p)) continue;
        values.insert(values.end(), {p, std::nextafter(p, T(0)), std::nextafter(p, L::infinity()), -p});
    }
    for (int e = L::min_exponent10 - 10; e <= L::max_exponent10; ++e) {
        const T p = static_cast<T>(std::pow(10.0L, e));
        if (p != 0 && std::isfinite(p)) values.insert(values.end(), {p, std::nextafter(p, T(0))});
    }
    return values;
}

/// Values from random bit patterns (a fixed seed): every exponent, sign and mantissa alike.
template <class T, class Bits>
std::vector<T> RandomValues(int count) {
    std::mt19937_64 random(20261224);
    std::vector<T> values;
    while (static_cast<int>(values.size()) < count) {
        const T v = std::bit_cast<T>(static_cast<Bits>(random()));
        if (std::isfinite(v)) values.push_back(v);
    }
    return values;
}

TEST(CharConv, WritesFloatsAsTheStandardLibraryDoes) {
    ExpectSameText(EdgeValues<float>());
    ExpectSameText(RandomValues<float, std::uint32_t>(50000));
}

TEST(CharConv, WritesDoublesAsTheStandardLibraryDoes) {
    ExpectSameText(EdgeValues<double>());
    ExpectSameText(RandomValues<double, std::uint64_t>(20000));
}

TEST(CharConv, ABufferTooShortByOneIsRefusedWhole) {
    for (double v : {1.5, -1e-300, 12345.678, 1e22}) {
        for (bool fixed : {false, true}) {
            const std::string want = StdText(v, fixed);
            std::string text(want.size() - 1, '#');
            const auto r = OwnToChars(text.data(), text.data() + text.size(), v, fixed);
            EXPECT_EQ(r.ec, std::errc::value_too_large) << want;
            EXPECT_EQ(r.ptr, text.data() + text.size()) << want;
        }
    }
}

class CharConvRead : public testing::TestWithParam<std::string_view> {};

/// The standard library's reading of `text` and ours: error, where it stopped, and the value
/// (bit for bit; untouched by an error, so both start from the same sentinel).
template <class T>
void ExpectSameReading(std::string_view text) {
    const T sentinel = T(-7.25);
    T want = sentinel, got = sentinel;
    const auto w = std::from_chars(text.data(), text.data() + text.size(), want);
    const auto g = OwnFromChars(text.data(), text.data() + text.size(), got);
    EXPECT_EQ(g.ec, w.ec) << "'" << text << "'";
    EXPECT_EQ(g.ptr - text.data(), w.ptr - text.data()) << "'" << text << "'";
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << "'" << text << "'";
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << "'" << text << "'";
    } else {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(got)),
                  std::bit_cast<std::uint64_t>(static_cast<double>(want)))
            << "'" << text << "' read " << got << ", wanted " << want;
    }
}

TEST_P(CharConvRead, ReadsAsTheStandardLibraryDoes) {
    ExpectSameReading<float>(GetParam());
    ExpectSameReading<double>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, CharConvRead,
    testing::Values(
        // numbers, whole and cut short
        "0", "-0", "12.5", ".5", "5.", "1e3", "1E-3", "2.5e+2", "007", "1.5e", "1.5e+", "1.5e-x", "12abc", "1,5",
        // what the standard grammar refuses: sign, spaces, lone marks, nothing
        "+1", " 1", "\t1", ".", "-", "-.e5", "e5", "", "--1",
        // hexadecimal is not read: "0x1p3" is 0 followed by text
        "0x1p3", "0X10",
        // words, any case, and their look-alikes
        "inf", "-INF", "InFiNiTy", "infinit", "infx", "nan", "-nan", "NaN(abc_12)", "nan(", "nan(a b)", "nanx",
        // ranges: overflow and underflow to zero are errors; subnormals and zero itself are not
        "1e50", "-1e50", "1e400", "1e-50", "1e-400", "1e-40", "8e-46", "1e-46", "4e-324", "3e-324", "0e99999",
        "0.000e-99999", "3.4028235e38", "3.4028236e38", "1.7976931348623157e308", "1.7976931348623159e308",
        // long and exact halfway texts read to the nearest
        "0.1000000000000000055511151231257827021181583404541015625", "16777217", "9007199254740993",
        "1.00000005960464477539062500000000000000000000000001", "123456789012345678901234567890"));

TEST(CharConv, ReadsBackEverythingItWrites) {
    for (float v : RandomValues<float, std::uint32_t>(20000)) {
        char text[64];
        const auto w = OwnToChars(text, text + sizeof text, v, false);
        float back = 0;
        const auto r = OwnFromChars(text, w.ptr, back);
        ASSERT_EQ(r.ec, std::errc());
        ASSERT_EQ(r.ptr, w.ptr);
        ASSERT_EQ(back, v) << std::string(text, w.ptr);
    }
}

} // namespace
