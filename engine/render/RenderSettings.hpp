#pragma once

#include "engine/core/Engine.hpp"
#include "engine/render/Material.hpp"

#include <memory>

namespace engine {

/// Lighting of the world that is not a light: the ambient colour and the sky. One per
/// engine; scene builders set what their scene needs (it is not reset between scenes).
class RenderSettings : public EngineService {
public:
    explicit RenderSettings(Engine&);

    Color ambientLight{0.45f, 0.45f, 0.5f, 1.0f}; ///< added to every lit surface
    float ambientIntensity = 1.0f;
    /// The sky drawn by cameras that clear to Skybox (see Material::Skybox); null: cameras
    /// clear to their background colour instead.
    std::shared_ptr<Material> skybox;
    bool fog = false; ///< no fog is drawn; kept for scene data
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};

    /// The running engine's settings (created with defaults on first use).
    static RenderSettings& Get();
    /// Back to the defaults: grey ambient, a fresh default sky.
    void Reset();
};

} // namespace engine
