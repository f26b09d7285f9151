#pragma once

#include "engine/core/Math.hpp"

#include <string>

namespace engine {

class Camera;
class GlDevice;
class LightAssignment;
struct GlProgram;

/// The procedural sky of RenderSettings::skybox (sky, horizon and ground colours, tint,
/// exposure, the sun's disc and glow), drawn after the opaque meshes at the far plane so only
/// the pixels nothing covers are shaded.
class SkyPass {
public:
    explicit SkyPass(GlDevice& gl) : gl_(gl) {}
    /// Builds the sky program; false with `error` set when it cannot.
    bool Initialize(std::string& error);
    /// For a camera with a skybox set, after its opaque pass.
    void Draw(const Camera& camera, const Matrix4& projection, const LightAssignment& lights);

private:
    GlDevice& gl_;
    GlProgram* program_ = nullptr;
};

} // namespace engine
