#pragma once

#include "engine/core/GameObject.hpp"

namespace game {

/// Puts the player back on solid ground if it is ever found below the floor (a gap in the
/// world's edges, a bad step of the physics): at `returnPoint`, with its fall stopped.
class FallGuard : public engine::Component {
public:
    float lowestY = -2.0f;                   ///< metres; below this the player is out of the world
    engine::Ref<engine::Transform> returnPoint;

    FIELDS(lowestY, returnPoint)

    void LateUpdate() override;
};

} // namespace game
