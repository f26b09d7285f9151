#pragma once

#include "engine/core/GameObject.hpp"

#include <vector>

namespace engine {

/// A light: the directional sun (shines along its object's forward axis) or a point light
/// (falls off to nothing at `range`). Switch it with SetEnabled or its object's active flag.
class Light : public Component {
public:
    enum class Type { Directional, Point };

    Type type = Type::Point;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f; ///< metres, point lights
    FIELDS(type, color, intensity, range)

    /// Enabled lights on active objects, in the order they were enabled.
    static const std::vector<Light*>& all();
    /// The first enabled directional light, or null.
    static Light* sun();

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
