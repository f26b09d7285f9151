#include "engine/render/MeshDrawing.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/render/Instancing.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ShaderSources.hpp"

#include <cmath>

namespace engine {

namespace {

float PingPong(float t) { return 1.0f - std::abs(std::fmod(t, 2.0f) - 1.0f); }

} // namespace

int MeshDrawer::ProgramIndex(int perPixel, int perCorner, bool textured, bool unlit, shaders::AtCorners atCorners) {
    const int lit = unlit ? kLitCounts : perPixel * (kMaxPointLights + 1) + perCorner;
    return (lit * 2 + (textured ? 1 : 0)) * kAtCorners + (unlit ? 0 : static_cast<int>(atCorners));
}

bool MeshDrawer::Initialize(std::string& error) {
    prelude_ = &GlDevice::Prelude();
    return Program(ProgramIndex(0, 0, false, false), error) != nullptr;
}

GlProgram* MeshDrawer::Program(int index, std::string& error) {
    const auto i = static_cast<std::size_t>(index);
    if (programs_[i]) return programs_[i];
    if (failed_[i]) return nullptr;
    const auto atCorners = static_cast<shaders::AtCorners>(index % kAtCorners);
    const int textured = index / kAtCorners % 2;
    const int lit = index / kAtCorners / 2;
    const bool unlit = lit == kLitCounts;
    const int perPixel = unlit ? 0 : lit / (kMaxPointLights + 1);
    const int perCorner = unlit ? 0 : lit % (kMaxPointLights + 1);
    const std::string defines = shaders::MeshVariantDefines(perPixel, perCorner, textured == 1, unlit, atCorners);
    programs_[i] = gl_.Link(ComposeShader(*prelude_, shaders::kMeshVertex, shaders::kMeshFragment, defines), error);
    if (!programs_[i]) failed_[i] = true;
    return programs_[i];
}

void MeshDrawer::BeginPass(const Matrix4& viewProj) {
    ++pass_;
    viewProj_ = viewProj;
}

GlProgram* MeshDrawer::Use(int index) {
    std::string error;
    GlProgram* p = Program(index, error);
    if (!p) {
        if (!error.empty()) Log::Error("A mesh shader could not be built; meshes needing it are not drawn: " + error);
        return nullptr;
    }
    gl_.Use(*p);
    if (passOf_[static_cast<std::size_t>(index)] != pass_) {
        passOf_[static_cast<std::size_t>(index)] = pass_;
        gl_.SetUniform(*p, "uViewProj", viewProj_);
        gl_.SetUniform(*p, "uAmbient", lights_.ambient());
        gl_.SetUniform(*p, "uSunDir", lights_.sunDirection());
        gl_.SetUniform(*p, "uSunColor", lights_.sunColor());
    }
    return p;
}

void MeshDrawer::Draw(const MeshRenderer& r, std::optional<Color> overrideColor, float extrude, bool far,
                      std::span<MeshRenderer* const> also, const LightPick* lights) {
    const Material& m = r.material;
    const GlMesh& mesh = gl_.MeshFor(far && r.farMesh ? r.farMesh : r.mesh);
    const bool shaded = !overrideColor && !m.unlit;
    int points = 0, corners = 0;
    if (shaded && lights) {
        const auto& all = lights_.points();
        for (std::size_t i = 0; i < lights->indices.size(); ++i) {
            const LightAssignment::PointLight& light = all[lights->indices[i]];
            if (static_cast<int>(i) < lights->perPixel) {
                pointPositions_[static_cast<std::size_t>(points)] = light.positionRange;
                pointColors_[static_cast<std::size_t>(points++)] = light.color;
            } else {
                cornerPositions_[static_cast<std::size_t>(corners)] = light.positionRange;
                cornerColors_[static_cast<std::size_t>(corners++)] = light.color;
            }
        }
    } else if (shaded) {
        const auto [lo, hi] = r.WorldBounds();
        points = lights_.Reaching(lo, hi, pointPositions_.data(), pointColors_.data());
    }
    const bool textured = !overrideColor && m.mainTexture;
    // Picked lights come from the opaque pass, which draws front faces only.
    using shaders::AtCorners;
    const Mesh& drawn = *(far && r.farMesh ? r.farMesh : r.mesh);
    const AtCorners atCorners = !shaded || !lights || !drawn.facetted() ? AtCorners::Nothing
                                : points == 0 && !textured             ? AtCorners::Colour
                                                                       : AtCorners::Light;
    GlProgram* program = Use(ProgramIndex(points, corners, textured, !shaded, atCorners));
    if (!program) return;
    GlProgram& p = *program;
    if (points > 0) {
        const auto n = static_cast<std::size_t>(points);
        gl_.SetUniforms(p, "uPointPos[0]", std::span<const Vector4>(pointPositions_.data(), n));
        gl_.SetUniforms(p, "uPointColor[0]", std::span<const Vector3>(pointColors_.data(), n));
    }
    if (corners > 0) {
        const auto n = static_cast<std::size_t>(corners);
        gl_.SetUniforms(p, "uCornerPointPos[0]", std::span<const Vector4>(cornerPositions_.data(), n));
        gl_.SetUniforms(p, "uCornerPointColor[0]", std::span<const Vector3>(cornerColors_.data(), n));
    }
    gl_.SetUniform(p, "uExtrude", extrude);
    if (extrude > 0.0f) {
        const auto [lo, hi] = r.WorldBounds();
        const Vector3 centre = (lo + hi) * 0.5f;
        gl_.SetUniform(p, "uCenter", centre);
    }
    Color color = overrideColor.value_or(m.color);
    if (!overrideColor && m.pulsing)
        color.a = m.pulseMinAlpha + (m.color.a - m.pulseMinAlpha) * PingPong(static_cast<float>(Time::time()) * m.pulseSpeed);
    const Vector3 emission = overrideColor ? Vector3(0.0f) : Vector3(m.emission);
    gl_.SetUniform(p, "uEmission", emission);
    if (textured) {
        gl_.BindTexture(1, m.mainTexture);
        gl_.SetUniform(p, "uTex", 1);
        gl_.SetUniform(p, "uTexScale", m.textureScale);
    }
    if (also.empty()) {
        float values[kInstanceFloats];
        InstanceValues(r, color, values);
        gl_.DrawMesh(mesh, values);
        return;
    }
    instances_.resize((also.size() + 1) * kInstanceFloats);
    InstanceValues(r, color, instances_.data());
    // Each in its own colour; none of them pulses (see SameDraw).
    for (std::size_t i = 0; i < also.size(); ++i)
        InstanceValues(*also[i], also[i]->material.color, instances_.data() + (i + 1) * kInstanceFloats);
    gl_.DrawMesh(mesh, instances_);
}

} // namespace engine
