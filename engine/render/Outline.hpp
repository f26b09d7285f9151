#pragma once

#include "engine/core/GameObject.hpp"

#include <vector>

namespace engine {

/// The highlight around an object: while enabled, every mesh renderer on its object and
/// below is drawn with a coloured rim `outlineWidth` metres wide, seen through nothing.
/// Switched on and off with SetEnabled.
class Outline : public Component {
public:
    Color outlineColor{1.0f, 0.85f, 0.2f, 1.0f};
    float outlineWidth = 0.025f; ///< metres
    FIELDS(outlineColor, outlineWidth)

    /// Enabled outlines on active objects.
    static const std::vector<Outline*>& all();

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
