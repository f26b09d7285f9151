#include "engine/render/SkyPass.hpp"

#include "engine/core/Camera.hpp"
#include "engine/render/GlDevice.hpp"
#include "engine/render/LightAssignment.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/ShaderSources.hpp"

namespace engine {

bool SkyPass::Initialize(std::string& error) {
    program_ = gl_.Link(ComposeShader(GlDevice::Prelude(), shaders::kSkyVertex, shaders::kSkyFragment), error);
    return program_ != nullptr;
}

void SkyPass::Draw(const Camera& camera, const Matrix4& projection, const LightAssignment& lights) {
    const Material& m = *RenderSettings::Get().skybox;
    GlProgram& sky = *program_;
    Matrix4 viewRot = camera.worldToCameraMatrix();
    viewRot[3] = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    const Matrix4 inv = glm::inverse(projection * viewRot);
    gl_.Use(sky);
    gl_.SetUniform(sky, "uInvViewRotProj", inv);
    const Vector3 skyC(m.GetColor("_SkyColor")), horizon(m.GetColor("_HorizonColor")), ground(m.GetColor("_GroundColor"));
    const Vector3 tint(m.HasProperty("_Tint") ? m.GetColor("_Tint") : Color(1.0f));
    gl_.SetUniform(sky, "uSky", skyC);
    gl_.SetUniform(sky, "uHorizon", horizon);
    gl_.SetUniform(sky, "uGround", ground);
    gl_.SetUniform(sky, "uTint", tint);
    gl_.SetUniform(sky, "uExposure", m.HasProperty("_Exposure") ? m.GetFloat("_Exposure") : 1.0f);
    gl_.SetUniform(sky, "uSunDir", lights.sunDirection());
    gl_.SetUniform(sky, "uSunColor", lights.sunColor());
    // Both faces, as the view's flip turns the triangle round.
    gl_.SetDepthWrite(false);
    gl_.SetDepthTest(true);
    gl_.SetDepthFunc(DepthFunc::LessEqual);
    gl_.SetCulling(false);
    gl_.DrawScreenTriangle();
    gl_.SetDepthWrite(true);
    gl_.SetCulling(true);
}

} // namespace engine
