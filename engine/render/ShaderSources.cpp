#include "engine/render/ShaderSources.hpp"

namespace engine {

ShaderSource ComposeShader(const ShaderPrelude& prelude, std::string_view vertexBody, std::string_view fragmentBody,
                           std::string_view defines) {
    ShaderSource s;
    s.vertex.append(prelude.version).append(defines).append(vertexBody);
    s.fragment.append(prelude.version).append(prelude.fragmentPrecision).append(defines).append(fragmentBody);
    return s;
}

namespace shaders {

std::string MeshVariantDefines(int perPixelLights, int perCornerLights, bool textured, bool unlit, AtCorners atCorners) {
    return "#define POINT_COUNT " + std::to_string(perPixelLights) + "\n#define CORNER_POINT_COUNT " +
           std::to_string(perCornerLights) + "\n#define TEXTURED " + (textured ? "1" : "0") + "\n#define UNLIT " +
           (unlit ? "1" : "0") + "\n#define AT_CORNERS " + std::to_string(static_cast<int>(atCorners)) + "\n";
}

const std::string_view kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Per instance when drawn instanced, else one value set for the draw.
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMat;
layout(location = 10) in vec3 aShapeScale;
layout(location = 11) in vec4 aColor;
uniform mat4 uViewProj;
uniform float uExtrude;
uniform vec3 uCenter;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vColor;
#if AT_CORNERS > 0
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
#endif
#if CORNER_POINT_COUNT > 0
// The lights blended from the corners: the fragment shader's falloff, at each vertex.
uniform vec4 uCornerPointPos[CORNER_POINT_COUNT];
uniform vec3 uCornerPointColor[CORNER_POINT_COUNT];
#endif
#if CORNER_POINT_COUNT > 0 || AT_CORNERS > 0
// The light worked out here (AT_CORNERS 2: the finished colour), blended across the triangle.
out vec3 vLight;
#endif
#if AT_CORNERS == 2
// The fragment shader's shoulder, worked out here instead.
vec3 Shoulder(vec3 c) {
    vec3 over = max(c - 0.75, 0.0);
    return min(c, 0.75) + 0.25 * (1.0 - exp(-over * 4.0));
}
#endif
void main() {
    vec4 w = aModel * vec4(aPos * aShapeScale, 1.0);
    if (uExtrude > 0.0) {
        vec3 d = w.xyz - uCenter;
        float l = length(d);
        if (l > 1e-5) w.xyz += d / l * uExtrude;
    }
    vWorld = w.xyz;
    vNormal = aNormalMat * aNormal;
    vUv = aUv;
    vColor = aColor;
#if CORNER_POINT_COUNT > 0 || AT_CORNERS > 0
    {
        vec3 n = normalize(vNormal);
#if AT_CORNERS > 0
        // One normal at all three corners, so it stays of unit length across the triangle.
        vNormal = n;
        vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0);
#else
        vec3 light = vec3(0.0);
#endif
#if CORNER_POINT_COUNT > 0
        for (int i = 0; i < CORNER_POINT_COUNT; ++i) {
            vec3 d = uCornerPointPos[i].xyz - w.xyz;
            float dist = length(d);
            float r = uCornerPointPos[i].w;
            float a = clamp(1.0 - (dist * dist) / (r * r), 0.0, 1.0);
            light += uCornerPointColor[i] * (a * a) * max(dot(n, d / max(dist, 1e-4)), 0.0);
        }
#endif
#if AT_CORNERS == 2
        vLight = Shoulder(aColor.rgb * light);
#else
        vLight = light;
#endif
    }
#endif
    gl_Position = uViewProj * w;
}
)";

const std::string_view kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vColor;
#if CORNER_POINT_COUNT > 0 || AT_CORNERS > 0
in vec3 vLight;
#endif
out vec4 fragColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform vec2 uTexScale;
#if AT_CORNERS == 0
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
#endif
#if POINT_COUNT > 0
uniform vec4 uPointPos[POINT_COUNT];
uniform vec3 uPointColor[POINT_COUNT];
#endif
void main() {
    vec4 base = vColor;
#if TEXTURED
    base *= texture(uTex, vUv * uTexScale);
#endif
    vec3 c = base.rgb;
#if AT_CORNERS == 2
    c = vLight;
#elif !UNLIT
    {
#if AT_CORNERS == 1
        // Front faces only, of unit normals.
        vec3 n = vNormal;
        vec3 light = vLight;
#else
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0);
#if CORNER_POINT_COUNT > 0
        light += vLight;
#endif
#endif
#if POINT_COUNT > 0
        for (int i = 0; i < POINT_COUNT; ++i) {
            vec3 d = uPointPos[i].xyz - vWorld;
            float dist = length(d);
            float r = uPointPos[i].w;
            float a = clamp(1.0 - (dist * dist) / (r * r), 0.0, 1.0);
            light += uPointColor[i] * (a * a) * max(dot(n, d / max(dist, 1e-4)), 0.0);
        }
#endif
        c = base.rgb * light;
        // A soft shoulder instead of a hard clip: bright store lights on a light floor keep
        // some shading instead of turning flat white. Identity below 0.75.
        vec3 over = max(c - 0.75, 0.0);
        c = min(c, 0.75) + 0.25 * (1.0 - exp(-over * 4.0));
    }
#endif
    fragColor = vec4(c + uEmission, base.a);
}
)";

const std::string_view kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const std::string_view kSkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewRotProj;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uTint;
uniform float uExposure;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
void main() {
    vec4 p = uInvViewRotProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uSky, pow(dir.y, 0.6)) : mix(uHorizon, uGround, pow(-dir.y, 0.4));
    float sun = max(dot(dir, -uSunDir), 0.0);
    c += uSunColor * (pow(sun, 600.0) * 2.0 + pow(sun, 12.0) * 0.15);
    fragColor = vec4(c * uTint * uExposure * 0.75, 1.0);
}
)";

const std::string_view kFlatVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const std::string_view kFlatFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uAtlas;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

} // namespace shaders

} // namespace engine
