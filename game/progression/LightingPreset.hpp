#pragma once

#include "engine/core/Fields.hpp"
#include "engine/render/Gradient.hpp"

namespace game {

/// The day's colours over its course (0 at the start, 1 at the end of the internal day).
struct LightingPreset {
    engine::Gradient AmbientColor;     ///< ambient light
    engine::Gradient DirectionalColor; ///< the sun's colour
    engine::Gradient FogColor;         ///< kept for scene data; nothing draws fog
    FIELDS(AmbientColor, DirectionalColor, FogColor)
};

} // namespace game
