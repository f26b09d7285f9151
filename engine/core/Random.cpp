/*
 * Produces random numbers from one shared generator, so each draw advances the sequence for all
 * callers. InitState restarts that sequence from a seed; until then it runs from a fixed starting
 * state. Integer ranges go through Below, which may draw more than once, while floats take exactly
 * one draw.
 */
#include "engine/core/Random.hpp"

namespace engine {
namespace {

struct Pcg32 {
    std::uint64_t state = 0x853c49e6748fea9bULL;
    std::uint64_t inc = 0xda3e39cb94b95bdbULL;

    std::uint32_t Next() {
        const std::uint64_t old = state;
        state = old * 6364136223846793005ULL + inc;
        const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        // The mask keeps the left shift valid when rot is 0, since shifting by 32 is undefined.
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
    void Seed(std::uint64_t seed) {
        state = 0;
        inc = (seed << 1u) | 1u;
        Next();
        state += seed;
        Next();
    }
};

Pcg32& Generator() {
    static Pcg32 generator;
    return generator;
}

// Unbiased integer in [0, bound) (rejection on the low part of a 64-bit product).
std::uint32_t Below(std::uint32_t bound) {
    auto& g = Generator();
    std::uint64_t m = static_cast<std::uint64_t>(g.Next()) * bound;
    auto low = static_cast<std::uint32_t>(m);
    if (low < bound) {
        // Equals 2^32 mod bound: for 6 it is 4, so low parts 0 to 3 are drawn again to keep the
        // odds equal.
        const std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(g.Next()) * bound;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32u);
}

} // namespace

void Random::InitState(std::uint64_t seed) { Generator().Seed(seed); }

std::uint32_t Random::NextUInt() { return Generator().Next(); }

int Random::Range(int min, int max) {
    if (min == max) return min;
    if (max < min) {
        // Computed in 64 bits because the span can exceed int; Range(5, 2) has span 3 and gives 3,
        // 4 or 5.
        const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(min) - max);
        return static_cast<int>(static_cast<std::int64_t>(max) + 1 + Below(span));
    }
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + Below(span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable.
    return static_cast<float>(Generator().Next() >> 8u) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

} // namespace engine
