#pragma once

#include "engine/core/GameObject.hpp"

namespace game {

/// An appearing: each time its object is enabled, it grows from `fromScale` to its full size
/// over `seconds` of game time, so a banner shown again catches the eye again.
class AppearOnEnable : public engine::Component {
public:
    float fromScale = 0.85f; ///< share of the full size it starts at
    float seconds = 0.2f;

    FIELDS(fromScale, seconds)

    /// Starts the appearing over again (an unfinished one is dropped).
    void OnEnable() override;
    /// Leaves the object at its full size.
    void OnDisable() override;
};

} // namespace game
