// Our own float and double conversions, which the web build (whose libc++ has none) uses: held
// to the standard library's where this build has them, and to known texts everywhere, so the web
// build's own run of this suite checks them too.
#include "engine/core/CharConv.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using engine::detail::OwnFromChars;
using engine::detail::OwnToChars;

template <class T>
std::string OwnText(T value, bool fixed) {
    char text[2000];
    const auto r = OwnToChars(text, text + sizeof text, value, fixed);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(text, r.ptr);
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
        const auto bits = static_cast<Bits>(random());
        T v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
    }
    return values;
}

template <class T>
struct KnownText {
    T value;
    const char* plain;
    const char* fixed; ///< null where the fixed text is too long to list
};

/// Each way through the writer: fixed or scientific whichever is shorter, the exact whole number
/// where padding the digits would say another one, a power of two's lopsided interval, the ends
/// of the range, signs and words.
TEST(CharConv, WritesTheKnownTexts) {
    const KnownText<float> floats[] = {
        {1e20f, "1e+20", "100000002004087734272"},
        {123456792.0f, "123456792", "123456792"},
        {1e7f, "1e+07", "10000000"},
        {0.1f, "0.1", "0.1"},
        {12.34f, "12.34", "12.34"},
        {1e-7f, "1e-07", "0.0000001"},
        {1.23e-8f, "1.23e-08", "0.0000000123"},
        {100.0f, "100", "100"},
        {0x1p-96f, "1.2621775e-29", "0.000000000000000000000000000012621775"},
        {0x1p87f, "1.5474251e+26", "154742504910672534362390528"},
        {-0.0f, "-0", "-0"},
        {-std::numeric_limits<float>::infinity(), "-inf", "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan", "nan"},
        {FLT_TRUE_MIN, "1e-45", "0.000000000000000000000000000000000000000000001"},
        {FLT_MAX, "3.4028235e+38", "340282346638528859811704183484516925440"},
    };
    const KnownText<double> doubles[] = {
        {DBL_TRUE_MIN, "5e-324", nullptr},
        {DBL_MAX, "1.7976931348623157e+308", nullptr},
        {1e23, "1e+23", "99999999999999991611392"},
        {0.3, "0.3", "0.3"},
        {9007199254740993.0, "9007199254740992", "9007199254740992"},
        {0x1p-1000, "9.332636185032189e-302", nullptr},
        {-2.5e-5, "-2.5e-05", "-0.000025"},
    };
    for (const auto& c : floats) {
        EXPECT_EQ(OwnText(c.value, false), c.plain);
        EXPECT_EQ(OwnText(c.value, true), c.fixed) << c.plain;
    }
    for (const auto& c : doubles) {
        EXPECT_EQ(OwnText(c.value, false), c.plain);
        if (c.fixed) {
            EXPECT_EQ(OwnText(c.value, true), c.fixed) << c.plain;
        }
    }
}

/// The standard grammar's edges and both range errors, with where reading stopped.
TEST(CharConv, ReadsTheKnownTexts) {
    struct Case {
        const char* text;
        std::errc error;
        int stop;
        float value; ///< what is read; the sentinel where an error leaves it untouched
    };
    constexpr float untouched = -7.25f;
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"12.5", std::errc(), 4, 12.5f},          {".5", std::errc(), 2, 0.5f},
        {"1.5e+", std::errc(), 3, 1.5f},          {"0x1p3", std::errc(), 1, 0.0f},
        {"+1", std::errc::invalid_argument, 0, untouched},
        {" 1", std::errc::invalid_argument, 0, untouched},
        {".", std::errc::invalid_argument, 0, untouched},
        {"-", std::errc::invalid_argument, 0, untouched},
        {"InFiNiTy", std::errc(), 8, inf},        {"-infx", std::errc(), 4, -inf},
        {"1e50", std::errc::result_out_of_range, 4, untouched},
        {"1e-46", std::errc::result_out_of_range, 5, untouched},
        {"3.4028236e38", std::errc::result_out_of_range, 12, untouched},
        {"8e-46", std::errc(), 5, FLT_TRUE_MIN},  {"1e-40", std::errc(), 5, 1e-40f},
        {"0e99999", std::errc(), 7, 0.0f},
    };
    for (const Case& c : cases) {
        float value = untouched;
        const auto r = OwnFromChars(c.text, c.text + std::strlen(c.text), value);
        EXPECT_EQ(r.ec, c.error) << c.text;
        EXPECT_EQ(r.ptr - c.text, c.stop) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    const std::pair<const char*, int> nans[] = {{"nan", 3}, {"nan(", 3}, {"NaN(abc_12)", 11}, {"nan(a b)", 3}};
    for (const auto& [text, stop] : nans) {
        float value = untouched;
        const auto r = OwnFromChars(text, text + std::strlen(text), value);
        EXPECT_EQ(r.ec, std::errc()) << text;
        EXPECT_EQ(r.ptr - text, stop) << text;
        EXPECT_TRUE(std::isnan(value)) << text;
    }
}

#if defined(__cpp_lib_to_chars)
template <class T>
std::string StdText(T value, bool fixed) {
    char text[2000];
    const auto r = fixed ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
                         : std::to_chars(text, text + sizeof text, value);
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
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "'" << text << "' read " << got << ", wanted " << want;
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

#endif // __cpp_lib_to_chars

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
