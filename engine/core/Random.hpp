#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// The one random generator of the game (a 64-bit PCG-style generator with our
/// own mapping to ranges, so the same seed gives the same game everywhere).
class Random {
public:
    static void InitState(std::uint64_t seed);
    /// Uniform integer with min <= r < max; min when max equals min.
    /// With max < min the roles swap: max < r <= min.
    static int Range(int min, int max);
    /// Uniform float in [min, max], both included.
    static float Range(float min, float max);
    /// Uniform float in [0, 1], both included.
    static float value();
    /// Raw 32 random bits.
    static std::uint32_t NextUInt();
};

} // namespace engine
