#pragma once

#include "engine/core/Fields.hpp"
#include "engine/core/Math.hpp"

#include <vector>

namespace engine {

struct GradientColorKey {
    Color color{1.0f};
    float time = 0.0f; ///< 0..1
    FIELDS(color, time)
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f; ///< 0..1
    FIELDS(alpha, time)
};

/// A colour that changes over 0..1 (the day's ambient and sun colours). Keys need not be
/// sorted; between keys the colour blends linearly, outside them it holds the end keys.
struct Gradient {
    enum class Mode { Blend, Fixed };

    std::vector<GradientColorKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;
    Mode mode = Mode::Blend; ///< Fixed: each key's value holds until the next key's time
    FIELDS(colorKeys, alphaKeys, mode)

    /// Colour at `time` (clamped to 0..1). No colour keys: white; no alpha keys: opaque.
    Color Evaluate(float time) const;
    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
};

} // namespace engine
