/*
 * Checks two 32-bit integer helpers against tables of edge cases: a float conversion that drops
 * the fraction and clamps what does not fit, and an addition that stops at the limits instead of
 * wrapping.
 */
#include "engine/core/Math.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace engine;

namespace {

constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();

// Truncation differs from rounding down for negative values: -12.5 gives -12, not -13. NaN lies on
// neither side of the range and gives 0.
TEST(Math, TruncateToIntCutsTowardZeroAndHoldsAtTheLimits) {
    const struct {
        float value;
        std::int32_t whole;
    } cases[] = {
        {12.99f, 12},
        {12.75f, 12},
        {0.99f, 0},
        {-0.99f, 0},
        {-12.5f, -12},
        {2147483520.0f, 2147483520}, // the largest float below 2^31
        {2147483648.0f, Max},        // 2^31: a plain cast is undefined
        {1e20f, Max},
        {std::numeric_limits<float>::infinity(), Max},
        {-2147483648.0f, Min},
        {-1e20f, Min},
        {-std::numeric_limits<float>::infinity(), Min},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(math::TruncateToInt(c.value), c.whole) << c.value;
}

TEST(Math, SaturatingAddStopsAtTheLimits) {
    // Max - 5 plus 5 lands exactly on the limit and plus 6 would pass it by one. Min plus Max is
    // -1 and must come through unclamped.
    const struct {
        std::int32_t a, b, sum;
    } cases[] = {
        {1, 2, 3},
        {Max - 5, 5, Max},
        {Max - 5, 6, Max},
        {Max, Max, Max},
        {Min, -1, Min},
        {Min, Max, -1},
        {Max, Min, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(math::SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

} // namespace
