#pragma once

#include "engine/render/GlDevice.hpp"
#include "engine/render/LightAssignment.hpp"
#include "engine/render/ShaderSources.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

class MeshRenderer;

/// Draws meshes with their materials and the point lights reaching them, for the opaque,
/// outline and transparent passes. The mesh programs come one per number of point lights per
/// pixel and per corner (fixed-count loops), textured or not, and unlit: a software rasteriser
/// runs both sides of a branch on a uniform and every turn of a loop with a uniform bound, so
/// each variant pays only for what it draws. The opaque pass's facetted meshes (see
/// Mesh::facetted) take their ambient and sun light from the corners, and their whole colour
/// where nothing else is left per pixel: the same picture for less work a pixel. They are
/// built on first use.
class MeshDrawer {
public:
    MeshDrawer(GlDevice& gl, const LightAssignment& lights) : gl_(gl), lights_(lights) {}

    /// Builds the plain lit variant now, so a mesh shader that cannot build at all fails here.
    bool Initialize(std::string& error);
    /// Starts a camera's pass: its view-projection, and the lights gathered for it.
    void BeginPass(const Matrix4& viewProj);
    /// Draws `renderer` (its far mesh with `far`), and with it every renderer in `also` (same
    /// mesh, lights and material but for its colour) in one instanced call. With `overrideColor`
    /// it is drawn in that colour unlit, grown by `extrude` away from its bounds' centre
    /// (outlines). Lit by `lights` as picked for it, or without them by every light reaching
    /// its bounds, per pixel.
    void Draw(const MeshRenderer& renderer, std::optional<Color> overrideColor = std::nullopt, float extrude = 0.0f,
              bool far = false, std::span<MeshRenderer* const> also = {}, const LightPick* lights = nullptr);

private:
    static constexpr int kLitCounts = (kMaxPointLights + 1) * (kMaxPointLights + 1);
    static constexpr int kAtCorners = 3; ///< the kinds of shaders::AtCorners
    static constexpr int kPrograms = (kLitCounts + 1) * 2 * kAtCorners;
    static int ProgramIndex(int perPixel, int perCorner, bool textured, bool unlit,
                            shaders::AtCorners atCorners = shaders::AtCorners::Nothing);
    /// Links the variant at `index` if it is not yet; null (reported once) when it cannot.
    GlProgram* Program(int index, std::string& error);
    /// Makes the variant at `index` current, with this pass's uniforms; null when it cannot
    /// be built.
    GlProgram* Use(int index);

    GlDevice& gl_;
    const LightAssignment& lights_;
    const ShaderPrelude* prelude_ = &kDesktopPrelude;
    std::array<GlProgram*, kPrograms> programs_{};
    std::array<bool, kPrograms> failed_{};
    /// Bumped per camera: a variant's pass uniforms are stale when its mark differs.
    std::uint64_t pass_ = 0;
    std::array<std::uint64_t, kPrograms> passOf_{};
    Matrix4 viewProj_{1.0f};
    std::array<Vector4, kMaxPointLights> pointPositions_, cornerPositions_;
    std::array<Vector3, kMaxPointLights> pointColors_, cornerColors_;
    std::vector<float> instances_;
};

} // namespace engine
