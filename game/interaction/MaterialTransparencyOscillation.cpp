#include "game/interaction/MaterialTransparencyOscillation.hpp"

#include "engine/core/Time.hpp"
#include "engine/render/MeshRenderer.hpp"

#include <cmath>

namespace game {

void MaterialTransparencyOscillation::Start() {
    // Async, so an object hidden during the first two seconds still finds its material later.
    StartAsync(TakeRenderer());
}

engine::Task MaterialTransparencyOscillation::TakeRenderer() {
    co_await engine::WaitForSeconds{2.0f};
    renderer_ = GetComponent<engine::MeshRenderer>();
    // Alpha only shows on a transparent material.
    if (engine::MeshRenderer* renderer = renderer_.get())
        renderer->material.renderMode = engine::Material::RenderMode::Transparent;
}

float MaterialTransparencyOscillation::PingPong(double seconds, float speed) {
    const double t = seconds * static_cast<double>(speed);
    double phase = std::fmod(t, 2.0);
    if (phase < 0.0) phase += 2.0;
    return static_cast<float>(1.0 - std::abs(phase - 1.0));
}

void MaterialTransparencyOscillation::Update() {
    engine::MeshRenderer* renderer = renderer_.get();
    if (!renderer) return;
    const float p = PingPong(engine::Time::time(), oscillationSpeed);
    renderer->material.color.a = minAlpha + (maxAlpha - minAlpha) * p;
}

} // namespace game
