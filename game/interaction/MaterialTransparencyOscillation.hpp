#pragma once

#include "engine/core/GameObject.hpp"

namespace engine {
class MeshRenderer;
}

namespace game {

/// Pulses the alpha of its renderer's own material between minAlpha and maxAlpha.
class MaterialTransparencyOscillation : public engine::Component {
public:
    float oscillationSpeed = 1.0f;
    float minAlpha = 0.0f;
    float maxAlpha = 1.0f;

    FIELDS(oscillationSpeed, minAlpha, maxAlpha)

    /// After 2 s takes the renderer of its object (whose material is its own).
    void Start() override;
    /// Sets the alpha from a ping-pong of game time once the material is known.
    void Update() override;

    /// The ping-pong value for `seconds` of game time at `speed`: 0 at even, 1 at odd seconds (speed 1).
    static float PingPong(double seconds, float speed);

private:
    engine::Task TakeRenderer();

    engine::Ref<engine::MeshRenderer> renderer_; ///< null until known
};

} // namespace game
