/*
 * Holds the engine-wide ambient, sky and fog defaults in one place: the constructor and later
 * resets share Reset, which replaces the skybox.
 */
#include "engine/render/RenderSettings.hpp"

namespace engine {

RenderSettings::RenderSettings(Engine&) { Reset(); }

RenderSettings& RenderSettings::Get() { return Engine::Current()->GetService<RenderSettings>(); }

void RenderSettings::Reset() {
    ambientLight = Color(0.45f, 0.45f, 0.5f, 1.0f);
    ambientIntensity = 1.0f;
    skybox = Material::Skybox();
    fog = false;
    fogColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
}

} // namespace engine
