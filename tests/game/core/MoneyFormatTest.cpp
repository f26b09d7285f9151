#include "game/core/MoneyFormat.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <string>
#include <string_view>

using game::MoneyFormat;

namespace {

struct Case {
    float value;
    const char* pattern;
    const char* expected;
};

class MoneyFormatCases : public testing::TestWithParam<Case> {};

TEST_P(MoneyFormatCases, FormatsLikeThePattern) {
    const Case& c = GetParam();
    EXPECT_EQ(MoneyFormat::Format(c.value, c.pattern), c.expected) << c.value << " with " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, MoneyFormatCases,
    testing::Values(
        // "#.00": no digit before the point below 1
        Case{0.5f, "#.00", ".50"}, Case{0.0f, "#.00", ".00"}, Case{12.34f, "#.00", "12.34"},
        Case{1234.5f, "#.00", "1234.50"},
        // "#0.00": at least one
        Case{0.5f, "#0.00", "0.50"}, Case{7.0f, "#0.00", "7.00"}, Case{112.34f, "#0.00", "112.34"},
        // "#00.00": at least two
        Case{7.5f, "#00.00", "07.50"}, Case{0.0f, "#00.00", "00.00"}, Case{9.66f, "#00.00", "09.66"},
        Case{123.0f, "#00.00", "123.00"},
        // rounding: halves away from zero on the shortest decimal form, carries through the point
        Case{2.675f, "#0.00", "2.68"}, Case{0.125f, "#0.00", "0.13"}, Case{0.994f, "#0.00", "0.99"},
        Case{9.995f, "#00.00", "10.00"}, Case{0.999f, "#.00", "1.00"}, Case{0.004f, "#.00", ".00"},
        // negatives keep their sign unless they round to zero
        Case{-3.5f, "#0.00", "-3.50"}, Case{-0.001f, "#0.00", "0.00"}),
    [](const testing::TestParamInfo<Case>& param) {
        // The pattern, then the value: "#0.00" of -3.5 is "Hash0p00_Minus3p5".
        auto spell = [](std::string_view text) {
            std::string out;
            for (const char c : text) out += c == '#' ? "Hash" : c == '.' ? "p" : c == '-' ? "Minus" : std::string(1, c);
            return out;
        };
        char value[32];
        const auto end = std::to_chars(value, value + sizeof value, param.param.value).ptr;
        return spell(param.param.pattern) + "_" + spell(std::string_view(value, static_cast<std::size_t>(end - value)));
    });

TEST(MoneyFormat, DollarsPrefixesTheSign) {
    EXPECT_EQ(MoneyFormat::Dollars(0.5f, "#.00"), "$.50");
    EXPECT_EQ(MoneyFormat::Dollars(7.5f, "#00.00"), "$07.50");
}

TEST(MoneyFormat, GeneralFormHasNoFixedDecimals) {
    // Negative zero must lose its sign here, and 0.1f must print without the extra digits that a
    // widened double would show.
    const std::pair<float, const char*> cases[] = {
        {12.0f, "12"}, {7.5f, "7.5"}, {2.75f, "2.75"}, {0.0f, "0"}, {-0.0f, "0"},
        {0.1f, "0.1"}, {300.0f, "300"}, {-3.5f, "-3.5"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(MoneyFormat::General(value), text) << value;
    EXPECT_EQ(MoneyFormat::General(std::numeric_limits<float>::quiet_NaN()), "NaN");
}

TEST(MoneyFormat, NonFiniteValuesAreNamed) {
    EXPECT_EQ(MoneyFormat::Format(std::numeric_limits<float>::quiet_NaN(), "#0.00"), "NaN");
    EXPECT_EQ(MoneyFormat::Format(std::numeric_limits<float>::infinity(), "#0.00"), "Infinity");
}

} // namespace
