/*
 * Checks random ranges and seeding: integer draws leave out the upper bound, float draws stay
 * within both bounds, and the same seed followed by the same calls repeats the sequence.
 */
#include "engine/core/Random.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

using engine::Random;

namespace {

TEST(Random, IntegerRangesExcludeTheUpperBound) {
    Random::InitState(42);
    const struct {
        int min, max;
    } cases[] = {{0, 4}, {-3, 2}, {5, 6}, {INT_MIN, INT_MAX}};
    for (const auto& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int r = Random::Range(c.min, c.max);
            ASSERT_GE(r, c.min);
            ASSERT_LT(r, c.max);
            seen.insert(r);
        }
        // Only a narrow range can be expected to show each of its values in 2000 draws; {-3, 2}
        // has five. The width is computed in long long because INT_MAX - INT_MIN overflows int.
        if (static_cast<long long>(c.max) - c.min <= 5) {
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.max - c.min));
        }
    }
    // An empty range returns its lower bound.
    EXPECT_EQ(Random::Range(7, 7), 7);
    for (int i = 0; i < 100; ++i) {
        const int r = Random::Range(INT_MAX, INT_MIN); // reversed: max < r <= min
        EXPECT_GT(r, INT_MIN);
    }
}

TEST(Random, FloatsIncludeBothEndsAndTheSeedRepeatsTheSequence) {
    Random::InitState(7);
    std::vector<float> first;
    for (int i = 0; i < 1000; ++i) {
        const float f = Random::Range(2.0f, 3.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 3.0f);
        first.push_back(f);
    }
    Random::InitState(7);
    for (float f : first) ASSERT_EQ(Random::Range(2.0f, 3.0f), f);
    EXPECT_FLOAT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}

} // namespace
