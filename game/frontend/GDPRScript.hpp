#pragma once

#include "engine/core/GameObject.hpp"

namespace game {

/// The consent step of scene 0: moves straight on to the loading scene.
class GDPRScript : public engine::Component {
public:
    /// Logs the hand-over and replaces scene 0 by scene 1.
    void Start() override;
};

} // namespace game
