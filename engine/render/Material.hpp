#pragma once

#include "engine/core/Fields.hpp"
#include "engine/core/Math.hpp"
#include "engine/render/Texture.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// How a surface is shaded. Each MeshRenderer owns its material by value, so tinting one
/// renderer never tints another. Lit by the sun, the ambient colour and point lights;
/// nothing casts shadows.
struct Material {
    enum class RenderMode { Opaque, Transparent };

    Color color{1.0f, 1.0f, 1.0f, 1.0f};  ///< base colour; alpha counts in Transparent mode
    std::shared_ptr<Texture> mainTexture; ///< multiplied with colour; null: plain colour
    Vector2 textureScale{1.0f, 1.0f};
    RenderMode renderMode = RenderMode::Opaque;
    Color emission{0.0f, 0.0f, 0.0f, 1.0f}; ///< added after lighting (signs, screens)
    bool unlit = false;                     ///< colour as is, no lighting
    /// Renderer-driven pulse: alpha ping-pongs between pulseMinAlpha and color.a with period
    /// 2 / pulseSpeed seconds of game time (forces transparent drawing).
    bool pulsing = false;
    float pulseSpeed = 1.0f;
    float pulseMinAlpha = 0.2f;
    FIELDS(color, mainTexture, textureScale, renderMode, emission, unlit, pulsing, pulseSpeed, pulseMinAlpha,
           floats_)

    /// Opaque, lit material of one colour.
    static Material Colored(Color color);
    /// Transparent material (glass, ghosts); alpha from `color`.
    static Material Transparent(Color color);
    /// The procedural sky: properties "_Exposure" (1), "_Tint", "_SkyColor", "_HorizonColor",
    /// "_GroundColor".
    static std::shared_ptr<Material> Skybox();

    bool transparent() const { return renderMode == RenderMode::Transparent || pulsing; }

    /// Named shader-style properties. "_Color" is `color`, "_EmissionColor" `emission`; other
    /// colour and float names live in a small table. HasProperty is true for "_Color",
    /// "_EmissionColor" and every name set before (or by a factory).
    bool HasProperty(std::string_view name) const;
    float GetFloat(std::string_view name) const; ///< 0 when absent
    void SetFloat(std::string_view name, float value);
    Color GetColor(std::string_view name) const; ///< transparent black when absent
    void SetColor(std::string_view name, Color value);

private:
    /// Extra properties: floats, and colours stored as four floats under name + ".r" etc.
    std::vector<std::pair<std::string, float>> floats_;
};

} // namespace engine
