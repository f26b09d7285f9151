/*
 * Turns the running engine's scene into OpenGL draw calls. Render gathers the scene lists, draws
 * the cameras in depth order, stretches a reduced view over the window if one was used, then draws
 * the screen canvases on top. Meshes go through DrawMesh and a table of shader variants, while
 * particles, trails, text and UI collect in flatVerts and are drawn by FlushFlat with the font
 * atlas. GPU copies are made on first use and dropped once their source is gone. Initialize must
 * succeed with a GL context current before Render draws, and SetLights must precede a camera's
 * first mesh.
 */
#include "engine/render/Renderer.hpp"

#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Outline.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/render/RenderScale.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>

namespace engine {

namespace {

// Sizes the variant table and the light arrays handed to the shader. Raising it by one adds two
// lit variants, one textured and one not.
constexpr int kMaxPointLights = 16;

// GLSL bodies shared by desktop 3.3 core and ES 3.0; the version line is chosen at run time.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Per instance when drawn instanced, else one value set for the draw.
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMat;
layout(location = 10) in vec3 aShapeScale;
uniform mat4 uViewProj;
uniform float uExtrude;
uniform vec3 uCenter;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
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
    gl_Position = uViewProj * w;
}
)";

// A point light fades by (1 - d²/r²)²: at half its range that is 0.75² = 0.5625, and at the range
// itself exactly 0, so leaving out lights that cannot reach a mesh changes nothing visible. The
// shoulder maps a lit value of 1.0 to 0.75 + 0.25 * (1 - e^-1), about 0.91, and approaches 1.0 for
// brighter ones. Normals flip on back faces, so surfaces drawn without culling are lit from the
// side being seen.
const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform vec2 uTexScale;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
#if POINT_COUNT > 0
uniform vec4 uPointPos[POINT_COUNT];
uniform vec3 uPointColor[POINT_COUNT];
#endif
void main() {
    vec4 base = uColor;
#if TEXTURED
    base *= texture(uTex, vUv * uTexScale);
#endif
    vec3 c = base.rgb;
#if !UNLIT
    {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0);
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

// Makes one triangle covering the screen without a vertex buffer: IDs 0, 1 and 2 give (-1,-1),
// (3,-1) and (-1,3). With z equal to w the depth comes out as 1.0, the far plane, which passes a
// less-or-equal test only where the depth buffer still holds its cleared value.
const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel is unprojected to a view direction; its y blends from the horizon colour to the sky
// above or to the ground below. The two powers of the sun term give a small bright disc and a wide
// faint glow, and a black sun colour removes both.
const char* kSkyFragment = R"(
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

// Positions arrive already placed, in world space or in window pixels, so the one matrix is all
// that differs between world and screen use.
const char* kFlatVertex = R"(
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

// Only the atlas's red channel is read, as coverage that scales alpha; the colour comes wholly
// from the vertices. Shapes and glyphs can therefore share one draw.
const char* kFlatFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uAtlas;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

// The member order and types must match the three attribute pointers that Initialize records in
// flatVao.
struct FlatVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

// GPU copy of one mesh. The weak pointer lets Prune notice that the mesh is gone without keeping
// it alive; count is the number of indices, not of triangles.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    std::weak_ptr<const Mesh> source;
};

// GPU copy of one texture. version is the source version last uploaded, which TextureFor compares
// to decide on a new upload.
struct GpuTexture {
    GLuint id = 0;
    std::uint64_t version = 0;
    std::weak_ptr<Texture> source;
};

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locations;
    // Caches the location by name, including the -1 for a uniform the variant lacks. GL ignores a
    // set to -1, so callers may set uAmbient on an unlit variant without checking first.
    GLint at(const char* name) {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        const GLint loc = glGetUniformLocation(id, name);
        locations.emplace(name, loc);
        return loc;
    }
};

// Returns 0 on failure, with the driver's log in error and the shader object already deleted. The
// log is cut to the 2048-byte buffer.
GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader did not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The header comes first because GLSL wants #version ahead of everything else, and the defines
// precede the body that tests them. On a link failure program.id stays set, so the caller has to
// delete it, as MeshProgram does.
bool Link(Program& program, const std::string& header, const char* vs, const char* fs, std::string& error,
          const std::string& defines = {}) {
    GLuint v = Compile(GL_VERTEX_SHADER, header + defines + vs, error);
    if (!v) return false;
    // ES 3.0 has no default float precision in fragment shaders, so one is stated there; desktop
    // GLSL accepts the line too.
    GLuint f = Compile(GL_FRAGMENT_SHADER, header + "precision highp float;\n" + defines + fs, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    program.id = glCreateProgram();
    glAttachShader(program.id, v);
    glAttachShader(program.id, f);
    glLinkProgram(program.id);
    // Deleting an attached shader only marks it: it lives on until the program that holds it is
    // deleted, so nothing has to track the two names.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program.id, sizeof log, nullptr, log);
        error = std::string("shaders did not link: ") + log;
        return false;
    }
    return true;
}

// The range test comes before the shift, since shifting a 32-bit value by a negative count or by
// 32 and more is undefined. A layer outside 0 to 31 is thus in no mask. With mask 5 (binary 101),
// layers 0 and 2 pass and layer 1 does not.
bool InMask(std::uint32_t mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u); }

/// Six planes of a view-projection matrix (normals inward, unnormalised).
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4& m) {
        // glm stores columns, so after transposing, t[i] is row i of the matrix. Adding a row to
        // the fourth or subtracting it gives the planes left, right, bottom, top, near and far,
        // the near one assuming GL's clip range of -w to w.
        const Matrix4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        // Dividing by the normal's length turns the plane equation into a signed distance in world
        // units, which Sees can compare with a radius.
        for (Vector4& p : planes) p /= glm::length(Vector3(p));
    }
    // Rejects a sphere only when it lies wholly behind one plane. A sphere just outside a corner
    // can still pass, which costs a draw but loses nothing visible.
    bool Sees(Vector3 centre, float radius) const {
        for (const Vector4& p : planes)
            if (glm::dot(Vector3(p), centre) + p.w < -radius) return false;
        return true;
    }
};

// A triangle wave between 0 and 1 with period 2, for t of zero or more: 0 gives 0, 0.5 gives 0.5,
// 1 gives 1, 1.5 gives 0.5 and 2 is back at 0.
float PingPong(float t) { return 1.0f - std::abs(std::fmod(t, 2.0f) - 1.0f); }

} // namespace

struct Renderer::Impl {
    Stats stats;
    FontAtlas font;
    std::uint64_t fontVersion = 0;
    GLuint atlasTexture = 0;
    /// The mesh programs, one per number of point lights (a fixed-count loop), textured or not,
    /// and unlit: a software rasteriser runs both sides of a branch on a uniform and every turn
    /// of a loop with a uniform bound, so each variant pays only for what it draws. Built on
    /// first use (see MeshProgram).
    static constexpr int kMeshPrograms = (kMaxPointLights + 2) * 2;
    std::array<Program, kMeshPrograms> lit;
    std::array<bool, kMeshPrograms> litFailed{};
    std::string glslHeader;
    Program sky, flat;
    Program* currentLit = nullptr;
    std::uint64_t litPass = 0; ///< bumped per camera: a lit program's pass uniforms are stale when its mark differs
    std::array<std::uint64_t, kMeshPrograms> litPassOf{};

    // Two slots per light count, then two for unlit. Three lights with a texture give 3 * 2 + 1 =
    // 7; unlit gives 34 or 35, the last two of the 36. MeshProgram undoes this with index / 2 and
    // index % 2, so the two must change together. points must lie in 0 to kMaxPointLights, which
    // PointLightsFor keeps to.
    static int MeshProgramIndex(int points, bool textured, bool unlit) {
        return (unlit ? kMaxPointLights + 1 : points) * 2 + (textured ? 1 : 0);
    }
    /// Links the variant at `index` if it is not yet; false (reported once) when it cannot.
    bool MeshProgram(int index, std::string& error) {
        Program& p = lit[static_cast<std::size_t>(index)];
        if (p.id) return true;
        // A variant that failed is not tried again. Returning with error left empty is what tells
        // UseLit that the failure has already been logged.
        if (litFailed[static_cast<std::size_t>(index)]) return false;
        const bool unlit = index / 2 == kMaxPointLights + 1;
        const int points = unlit ? 0 : index / 2;
        const std::string defines = "#define POINT_COUNT " + std::to_string(points) + "\n#define TEXTURED " +
                                    std::to_string(index % 2) + "\n#define UNLIT " + (unlit ? "1" : "0") + "\n";
        if (Link(p, glslHeader, kLitVertex, kLitFragment, error, defines)) return true;
        // Link can fail after creating the program. Clearing the id matters because a non-zero id
        // is what marks a variant as ready.
        if (p.id) glDeleteProgram(p.id);
        p.id = 0;
        litFailed[static_cast<std::size_t>(index)] = true;
        return false;
    }
    // The pass values SetLights works out once per camera; UseLit copies them into a variant when
    // that variant is first used in the pass.
    Matrix4 passViewProj{1.0f};
    Vector3 passAmbient{0.0f}, passSunDir{0.0f, -1.0f, 0.0f}, passSunColor{0.0f};
    // Bound for the sky triangle, which has no attributes: a core profile refuses to draw without
    // a vertex array object.
    GLuint emptyVao = 0;
    GLuint instanceVbo = 0;
    std::vector<float> instanceData;
    GLuint flatVao = 0, flatVbo = 0;
    // Size of flatVbo in vertices, not bytes. FlushFlat grows it and nothing shrinks it.
    std::size_t flatCapacity = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    long long frames = 0;
    bool ready = false;
    int windowHeight = 720;
    std::optional<std::chrono::steady_clock::time_point> lastFrameStart;

    // The 3D view's own target while it is drawn below the window's resolution.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneWidth = 0, sceneHeight = 0;
    bool sceneTargetRefused = false; ///< the driver would not make one: full size from then on

    /// Binds a target of `w` x `h` for the 3D view, made or resized as needed; false when the
    /// driver refuses it (the view is then drawn at full size).
    bool BindSceneTarget(int w, int h) {
        // A refusal lasts for this renderer's lifetime, so the attempt and its error message are
        // not repeated in later frames.
        if (sceneTargetRefused) return false;
        if (!sceneFbo) {
            glGenFramebuffers(1, &sceneFbo);
            glGenRenderbuffers(1, &sceneColor);
            glGenRenderbuffers(1, &sceneDepth);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        // Storage is reallocated only when the size changes. The depth buffer carries stencil bits
        // because DrawOutlines needs them in the reduced view as well.
        if (w != sceneWidth || h != sceneHeight) {
            glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
            sceneWidth = w;
            sceneHeight = h;
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                Log::Error("The reduced render scale's target could not be made; the 3D view is drawn at full size.");
                sceneTargetRefused = true;
                return false;
            }
        }
        return sceneWidth == w && sceneHeight == h;
    }

    // Per-frame scene lists.
    std::vector<Canvas*> worldCanvases;
    /// The enabled world texts in scene order, gathered again when one is enabled or disabled.
    std::vector<WorldText*> worldTexts;
    // The all-ones start value differs from an ordinary version count, so the first
    // CollectSceneLists gathers the list.
    std::uint64_t worldTextsVersion = ~std::uint64_t{0};
    const Engine* worldTextsEngine = nullptr;

    // Needs the renderer's GL context still current. GL ignores deletes of the name 0, so variants
    // that were never built need no check.
    ~Impl() {
        if (!ready) return;
        for (auto& [id, m] : meshes) Release(m);
        for (auto& [id, t] : textures) glDeleteTextures(1, &t.id);
        glDeleteTextures(1, &atlasTexture);
        glDeleteBuffers(1, &flatVbo);
        glDeleteVertexArrays(1, &flatVao);
        glDeleteVertexArrays(1, &emptyVao);
        if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
        if (sceneFbo) {
            glDeleteFramebuffers(1, &sceneFbo);
            glDeleteRenderbuffers(1, &sceneColor);
            glDeleteRenderbuffers(1, &sceneDepth);
        }
        for (Program* p : {&sky, &flat}) glDeleteProgram(p->id);
        for (Program& p : lit) glDeleteProgram(p.id);
    }

    static void Release(GpuMesh& m) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        glDeleteVertexArrays(1, &m.vao);
    }

    GpuMesh& Upload(const std::shared_ptr<const Mesh>& mesh) {
        // The cache goes by mesh id alone and the contents are not compared, so a mesh keeps the
        // vertices it was first drawn with. The returned reference survives later insertions,
        // because unordered_map does not move its elements when it grows.
        auto it = meshes.find(mesh->id());
        if (it != meshes.end()) return it->second;
        GpuMesh g;
        g.source = mesh;
        g.count = static_cast<GLsizei>(mesh->indices().size());
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices().size() * sizeof(Vertex)),
                     mesh->vertices().data(), GL_STATIC_DRAW);
        glGenBuffers(1, &g.ebo);
        // The index buffer binding is recorded in the bound vertex array, so DrawMesh only has to
        // bind the VAO. Unbinding the VAO at the end keeps later buffer binds from altering it.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices().size() * sizeof(std::uint32_t)),
                     mesh->indices().data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glBindVertexArray(0);
        return meshes.emplace(mesh->id(), g).first->second;
    }

    GLuint TextureFor(const std::shared_ptr<Texture>& texture) {
        // Makes an empty entry on first sight. The upload below binds to whichever texture unit is
        // active, so the caller must select its unit before calling.
        GpuTexture& t = textures[texture->id()];
        if (!t.id) {
            glGenTextures(1, &t.id);
            t.source = texture;
        }
        if (t.version != texture->version()) {
            glBindTexture(GL_TEXTURE_2D, t.id);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         texture->pixels().data());
            // Neither filter uses mipmaps, because only level 0 is uploaded. With GL's default
            // minifying filter the texture would count as incomplete.
            const GLint filter = texture->filter == Texture::Filter::Point ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            t.version = texture->version();
        }
        return t.id;
    }

    /// Drops GPU copies of meshes and textures nothing uses any more.
    void Prune() {
        // erase returns the following iterator, so the loop advances by hand only when an entry is
        // kept. The GL objects are deleted before the entry that names them.
        for (auto it = meshes.begin(); it != meshes.end();)
            if (it->second.source.expired()) {
                Release(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        for (auto it = textures.begin(); it != textures.end();)
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
    }

    // Uploads the atlas again only when its version has moved since the last upload. It binds to
    // the active texture unit and leaves the atlas bound there.
    void SyncAtlas() {
        if (fontVersion == font.version()) return;
        glBindTexture(GL_TEXTURE_2D, atlasTexture);
        // Atlas rows are one byte per pixel and packed. Alignment 1 stops GL from assuming padded
        // rows; the default of 4 is put back for the other uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::AtlasSize, FontAtlas::AtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     font.pixels().data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        fontVersion = font.version();
    }

    // --- Flat (atlas-textured, vertex-coloured) geometry: UI, text, particles, trails ----------

    std::vector<FlatVertex> flatVerts;

    // Appends two triangles, a-b-c and a-c-d. Corners b and d take their uv from the two given
    // opposite corners, so the glyph's area must be upright in the atlas.
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 uvA, Vector2 uvC, Color color) {
        // a bottom-left, b bottom-right, c top-right, d top-left
        const Vector2 uvB(uvC.x, uvA.y), uvD(uvA.x, uvC.y);
        flatVerts.insert(flatVerts.end(), {{a, uvA, color}, {b, uvB, color}, {c, uvC, color},
                                           {a, uvA, color}, {c, uvC, color}, {d, uvD, color}});
    }
    // Gives the four corners the same atlas point, so a plain shape needs neither another shader
    // nor another texture and stays in the same batch as text.
    void SolidQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color color) {
        const Vector2 w = font.WhiteUv();
        Quad(a, b, c, d, w, w, color);
    }

    // Draws flatVerts from first to its end and leaves the vector as it was, so callers clear or
    // refill it themselves. Blending, depth and culling are also the caller's to set. It changes
    // the current program, so mesh drawing afterwards needs currentLit reset, which SetLights does
    // for the next camera.
    void FlushFlat(const Matrix4& viewProj, std::size_t first = 0) {
        if (flatVerts.size() <= first) return;
        glUseProgram(flat.id);
        glUniformMatrix4fv(flat.at("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        glUniform1i(flat.at("uAtlas"), 0);
        glActiveTexture(GL_TEXTURE0);
        // Synced here, after the text was laid out, so an atlas whose version changed during
        // layout is uploaded before the glyphs are drawn.
        SyncAtlas();
        glBindTexture(GL_TEXTURE_2D, atlasTexture);
        glBindVertexArray(flatVao);
        glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
        const std::size_t count = flatVerts.size() - first;
        if (count > flatCapacity) {
            // At least doubles, so a slowly growing batch does not reallocate each time: with room
            // for 600 vertices, a batch of 700 makes room for 1200.
            flatCapacity = std::max(count, flatCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(flatCapacity * sizeof(FlatVertex)), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(FlatVertex)), flatVerts.data() + first);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(count / 3);
        glBindVertexArray(0);
    }

    // --- World -------------------------------------------------------------------------------

    struct Item {
        MeshRenderer* renderer;
        float distance;
        bool far = false; ///< small on screen: its far mesh is drawn
        std::vector<std::uint16_t> lights; ///< the frame's point lights reaching it (opaque pass)
    };

    /// Makes the mesh program at `index` current, with this pass's uniforms; null when it
    /// cannot be built.
    Program* UseLit(int index) {
        // Stays empty when the variant had failed earlier, which keeps a broken shader from
        // logging once per mesh and frame.
        std::string error;
        if (!MeshProgram(index, error)) {
            if (!error.empty()) Log::Error("A mesh shader could not be built; meshes needing it are not drawn: " + error);
            return nullptr;
        }
        Program& p = lit[static_cast<std::size_t>(index)];
        if (currentLit != &p) {
            glUseProgram(p.id);
            currentLit = &p;
        }
        // Uniforms belong to the program object and outlast a switch to another program, so one
        // upload per variant and pass is enough.
        if (litPassOf[static_cast<std::size_t>(index)] != litPass) {
            litPassOf[static_cast<std::size_t>(index)] = litPass;
            glUniformMatrix4fv(p.at("uViewProj"), 1, GL_FALSE, &passViewProj[0][0]);
            glUniform3fv(p.at("uAmbient"), 1, &passAmbient[0]);
            glUniform3fv(p.at("uSunDir"), 1, &passSunDir[0]);
            glUniform3fv(p.at("uSunColor"), 1, &passSunColor[0]);
        }
        return &p;
    }

    // Starts a camera's mesh pass. It must run before the first DrawMesh: it bumps litPass, so
    // that each variant reloads its pass uniforms, and fills framePoints, whose indices MarkLights
    // stores in the items.
    void SetLights(const Matrix4& viewProj, const Vector3& cameraPos) {
        const RenderSettings& settings = RenderSettings::Get();
        ++litPass;
        // Other code has called glUseProgram since the last mesh, so the remembered program can no
        // longer be relied on.
        currentLit = nullptr;
        passViewProj = viewProj;
        passAmbient = Vector3(settings.ambientLight) * settings.ambientIntensity;
        // Without a sun the direction still has to be a proper vector; the black colour is what
        // turns the term off.
        passSunDir = Vector3(0.0f, -1.0f, 0.0f);
        passSunColor = Vector3(0.0f);
        if (Light* sun = Light::sun()) {
            passSunDir = sun->transform()->forward();
            passSunColor = Vector3(sun->color) * sun->intensity;
        }
        std::vector<std::pair<float, Light*>> points;
        for (Light* light : Light::all())
            if (light->type == Light::Type::Point && light->intensity > 0.0f && light->range > 0.0f)
                points.emplace_back(glm::distance(light->transform()->position(), cameraPos) - light->range, light);
        std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        framePoints.clear();
        for (const auto& [order, light] : points)
            framePoints.push_back({Vector4(light->transform()->position(), light->range), Vector3(light->color) * light->intensity});
    }

    /// This frame's point lights, nearest to the camera first (position and range, colour).
    struct PointLight {
        Vector4 positionRange;
        Vector3 color;
    };
    std::vector<PointLight> framePoints;
    Vector4 meshPointPos[kMaxPointLights];
    Vector3 meshPointColor[kMaxPointLights];

    /// Gathers only the point lights whose reach touches the box: fragments of a mesh far from
    /// a lamp then skip it (the per-fragment light loop is most of a frame's cost).
    int PointLightsFor(Vector3 lo, Vector3 hi) {
        // Fills meshPointPos and meshPointColor, which hold the lights of the mesh being drawn,
        // and returns how many are valid. That count also picks the shader variant.
        Vector4* pos = meshPointPos;
        Vector3* col = meshPointColor;
        int count = 0;
        for (const PointLight& light : framePoints) {
            if (count == kMaxPointLights) break;
            const Vector3 centre(light.positionRange);
            // Clamping the light's centre into the box gives the box point nearest to it. For a
            // box from -1 to 1 and a light at x = 4, that point is x = 1 and the gap 3: range 2.5
            // is skipped (9 > 6.25), range 3 is kept. A centre inside the box has a gap of 0.
            const Vector3 nearest = glm::clamp(centre, lo, hi);
            if (glm::dot(nearest - centre, nearest - centre) > light.positionRange.w * light.positionRange.w) continue;
            pos[count] = light.positionRange;
            col[count] = light.color;
            ++count;
        }
        return count;
    }

    static constexpr int kInstanceFloats = 16 + 9 + 3; // model, normal matrix, shape scale

    // Writes the 28 floats of one instance in the order that the attribute offsets in DrawMesh
    // expect: the model matrix at 0, the normal matrix at 16 and the shape scale at 25.
    static void InstanceValues(const MeshRenderer& r, float* out) {
        const Matrix4& model = r.transform()->localToWorldMatrix();
        const Vector3 shape = r.ShapeScale();
        // The inverse transpose keeps normals perpendicular under uneven scaling. The shape scale
        // is included because the vertex shader applies it to positions before the model matrix.
        const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model) * glm::mat3(glm::scale(Matrix4(1.0f), shape))));
        std::memcpy(out, &model[0][0], 16 * sizeof(float));
        std::memcpy(out + 16, &normalMat[0][0], 9 * sizeof(float));
        std::memcpy(out + 25, &shape[0], 3 * sizeof(float));
    }

    /// Draws `r`, and with it every renderer in `also` (same mesh, material and lights) in one
    /// instanced call.
    void DrawMesh(MeshRenderer& r, std::optional<Color> overrideColor = std::nullopt, float extrude = 0.0f,
                  bool far = false, std::span<MeshRenderer* const> also = {}) {
        const Material& m = r.material;
        GpuMesh& g = Upload(far && r.farMesh ? r.farMesh : r.mesh);
        // With an override colour the mesh is drawn flat: no lights, no texture and no emission.
        // The outline passes rely on this.
        const bool shaded = !overrideColor && !m.unlit;
        int points = 0;
        if (shaded) {
            // Only the first renderer's lights are gathered. That holds for the others too, since
            // SameDraw accepted them for having an equal light list.
            const auto [lo, hi] = r.WorldBounds();
            points = PointLightsFor(lo, hi);
        }
        const bool textured = !overrideColor && m.mainTexture;
        Program* program = UseLit(MeshProgramIndex(points, textured, !shaded));
        if (!program) return;
        Program& lit = *program;
        if (points > 0) {
            glUniform4fv(lit.at("uPointPos[0]"), points, &meshPointPos[0][0]);
            glUniform3fv(lit.at("uPointColor[0]"), points, &meshPointColor[0][0]);
        }
        glUniform1f(lit.at("uExtrude"), extrude);
        if (extrude > 0.0f) {
            const auto [lo, hi] = r.WorldBounds();
            // The shader pushes vertices outward from this centre by a fixed world distance, so
            // the shell's growth does not depend on the mesh's size.
            const Vector3 centre = (lo + hi) * 0.5f;
            glUniform3fv(lit.at("uCenter"), 1, &centre[0]);
        }
        Color color = overrideColor.value_or(m.color);
        if (!overrideColor && m.pulsing)
            color.a = m.pulseMinAlpha + (m.color.a - m.pulseMinAlpha) * PingPong(static_cast<float>(Time::time()) * m.pulseSpeed);
        glUniform4fv(lit.at("uColor"), 1, &color[0]);
        const Vector3 emission = overrideColor ? Vector3(0.0f) : Vector3(m.emission);
        glUniform3fv(lit.at("uEmission"), 1, &emission[0]);
        if (textured) {
            // Mesh textures use unit 1. TextureFor runs while that unit is active, so an upload
            // binds there as well; unit 0 is then made active again for the code that follows.
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, TextureFor(m.mainTexture));
            glUniform1i(lit.at("uTex"), 1);
            glUniform2fv(lit.at("uTexScale"), 1, &m.textureScale[0]);
            glActiveTexture(GL_TEXTURE0);
        }
        glBindVertexArray(g.vao);
        const std::size_t count = also.size() + 1;
        if (count == 1) {
            float v[kInstanceFloats];
            InstanceValues(r, v);
            // A lone mesh needs no instance buffer: with attributes 3 to 10 disabled in the VAO,
            // GL feeds these current values to every vertex. A matrix takes one location per
            // column, hence 3 to 6 and 7 to 9.
            for (int c = 0; c < 4; ++c) glVertexAttrib4fv(3 + c, v + 4 * c);
            for (int c = 0; c < 3; ++c) glVertexAttrib3fv(7 + c, v + 16 + 3 * c);
            glVertexAttrib3fv(10, v + 25);
            glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        } else {
            instanceData.resize(count * kInstanceFloats);
            InstanceValues(r, instanceData.data());
            for (std::size_t i = 0; i < also.size(); ++i) InstanceValues(*also[i], instanceData.data() + (i + 1) * kInstanceFloats);
            if (!instanceVbo) glGenBuffers(1, &instanceVbo);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(float)), instanceData.data(),
                         GL_STREAM_DRAW);
            constexpr GLsizei stride = kInstanceFloats * sizeof(float);
            for (GLuint a = 3; a <= 10; ++a) {
                // Offset in floats within an instance. Location 4 is the second model column at 4,
                // location 8 the second normal column at 16 + 3 = 19, and location 10 the shape
                // scale at 25.
                const int offset = a < 7 ? 4 * (a - 3) : a < 10 ? 16 + 3 * (a - 7) : 25;
                glEnableVertexAttribArray(a);
                glVertexAttribPointer(a, a < 7 ? 4 : 3, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<void*>(static_cast<std::uintptr_t>(offset) * sizeof(float)));
                // A divisor of 1 moves the attribute on once per instance instead of once per
                // vertex.
                glVertexAttribDivisor(a, 1);
            }
            glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
            // Back to the single values for the mesh's next plain draw.
            for (GLuint a = 3; a <= 10; ++a) glDisableVertexAttribArray(a);
        }
        ++stats.drawCalls;
        // Counts the triangles submitted, instances included: a mesh of 36 indices drawn for 5
        // renderers adds 60.
        stats.triangles += g.count / 3 * static_cast<int>(count);
    }

    /// Whether two opaque items can share one instanced draw: the same mesh drawn, the same
    /// material look and the same point lights reaching them.
    bool SameDraw(const Item& a, const Item& b) {
        const MeshRenderer& x = *a.renderer;
        const MeshRenderer& y = *b.renderer;
        // Compares the mesh that will really be drawn, so a near and a far item of the same object
        // type do not get merged by mistake.
        const auto& meshA = a.far && x.farMesh ? x.farMesh : x.mesh;
        const auto& meshB = b.far && y.farMesh ? y.farMesh : y.mesh;
        if (meshA != meshB) return false;
        const Material& m = x.material;
        const Material& n = y.material;
        // This has to cover each material value DrawMesh sends, because the draw takes them from
        // the first renderer alone. Pulsing materials are refused outright, as their speed and
        // lowest alpha are not compared; the texture scale matters only when there is a texture.
        if (m.color != n.color || m.emission != n.emission || m.mainTexture != n.mainTexture || m.unlit != n.unlit ||
            m.pulsing || n.pulsing || (m.mainTexture && m.textureScale != n.textureScale))
            return false;
        // Unlit meshes ignore lights, so differing light lists do not keep them apart.
        if (m.unlit) return true;
        return a.lights == b.lights;
    }

    /// Which of the frame's point lights reach the item's bounds, as PointLightsFor picks them.
    void MarkLights(Item& item) {
        const auto [lo, hi] = item.renderer->WorldBounds();
        item.lights.clear();
        for (std::size_t i = 0; i < framePoints.size(); ++i) {
            // The cap and the reach test must stay the same as in PointLightsFor. Were they to
            // differ, items could be merged whose lights are not those the draw uses.
            if (item.lights.size() == kMaxPointLights) break;
            const Vector3 centre(framePoints[i].positionRange);
            const Vector3 nearest = glm::clamp(centre, lo, hi);
            const float range = framePoints[i].positionRange.w;
            if (glm::dot(nearest - centre, nearest - centre) > range * range) continue;
            item.lights.push_back(static_cast<std::uint16_t>(i));
        }
    }

    /// Opaque items in their near-to-far order, each drawn together with the later items that
    /// share its draw (depth testing makes the order inside the opaque pass invisible).
    void DrawOpaque(std::vector<Item>& opaque) {
        // Candidates come only from items drawing the same mesh, so a large scene stays linear.
        sameMesh.clear();
        for (std::size_t i = 0; i < opaque.size(); ++i) {
            Item& item = opaque[i];
            MarkLights(item);
            const MeshRenderer& r = *item.renderer;
            // Keyed by the mesh's address, which holds while the renderers keep their meshes
            // during this pass. The map is cleared at the start of a pass, so no address is
            // carried over.
            sameMesh[(item.far && r.farMesh ? r.farMesh : r.mesh).get()].push_back(i);
        }
        std::vector<char> done(opaque.size(), 0);
        std::vector<MeshRenderer*> also;
        int sinceFlush = 0;
        for (std::size_t i = 0; i < opaque.size(); ++i) {
            if (done[i]) continue;
            also.clear();
            const MeshRenderer& r = *opaque[i].renderer;
            for (std::size_t j : sameMesh[(opaque[i].far && r.farMesh ? r.farMesh : r.mesh).get()]) {
                // Indices up to i have been drawn or are this item. If items 0 and 2 share mesh,
                // look and lights and item 1 differs, the first turn draws 0 with 2, the second
                // draws 1, and the third finds 2 done. With instancing off, also stays empty and
                // each item gets its own draw.
                if (!instancing || j <= i || done[j] || !SameDraw(opaque[i], opaque[j])) continue;
                done[j] = 1;
                also.push_back(opaque[j].renderer);
            }
            DrawMesh(*opaque[i].renderer, std::nullopt, 0.0f, opaque[i].far, also);
            // Hands what is queued to a software rasteriser, so its threads shade the near
            // (large) meshes while the rest are still being submitted.
            if (flushDuringOpaque && ++sinceFlush == kDrawsPerFlush) {
                glFlush();
                sinceFlush = 0;
            }
        }
    }
    static constexpr int kDrawsPerFlush = 24;
    bool flushDuringOpaque = false;
    std::unordered_map<const Mesh*, std::vector<std::size_t>> sameMesh;
    bool instancing = true;

    // Needs a non-null skybox, which DrawCamera checks. It changes the current program, so the
    // caller resets currentLit afterwards.
    void DrawSky(Camera& camera, const Matrix4& proj) {
        const RenderSettings& settings = RenderSettings::Get();
        const Material& m = *settings.skybox;
        Matrix4 viewRot = camera.worldToCameraMatrix();
        // Drops the camera's translation and keeps its rotation, so the sky looks the same
        // wherever the camera stands.
        viewRot[3] = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        const Matrix4 inv = glm::inverse(proj * viewRot);
        glUseProgram(sky.id);
        glUniformMatrix4fv(sky.at("uInvViewRotProj"), 1, GL_FALSE, &inv[0][0]);
        const Vector3 skyC(m.GetColor("_SkyColor")), horizon(m.GetColor("_HorizonColor")),
            ground(m.GetColor("_GroundColor"));
        // A material without a tint or an exposure gets white and 1.0, which leave the colours as
        // they are.
        Vector3 tint(m.HasProperty("_Tint") ? m.GetColor("_Tint") : Color(1.0f));
        glUniform3fv(sky.at("uSky"), 1, &skyC[0]);
        glUniform3fv(sky.at("uHorizon"), 1, &horizon[0]);
        glUniform3fv(sky.at("uGround"), 1, &ground[0]);
        glUniform3fv(sky.at("uTint"), 1, &tint[0]);
        glUniform1f(sky.at("uExposure"), m.HasProperty("_Exposure") ? m.GetFloat("_Exposure") : 1.0f);
        Vector3 sunDir(0.0f, -1.0f, 0.0f), sunColor(0.0f);
        if (Light* sun = Light::sun()) {
            sunDir = sun->transform()->forward();
            sunColor = Vector3(sun->color) * sun->intensity;
        }
        glUniform3fv(sky.at("uSunDir"), 1, &sunDir[0]);
        glUniform3fv(sky.at("uSunColor"), 1, &sunColor[0]);
        // Drawn after the opaque meshes at the far plane, so only the pixels nothing covers are
        // shaded; both faces, as the view's flip turns the triangle round.
        glDepthMask(GL_FALSE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
    }

    // Draws one camera into the bound framebuffer: clear, cull and sort, opaque meshes, sky,
    // outlines, transparent meshes, then the flat batch. The order matters, because the later
    // stages test against the depth the opaque meshes wrote and blend over their colours.
    void DrawCamera(Camera& camera) {
        ++stats.cameras;
        const Matrix4 proj = camera.projectionMatrix();
        const Matrix4 view = camera.worldToCameraMatrix();
        const Matrix4 viewProj = proj * view;
        const Frustum frustum(viewProj);
        const Vector3 eye = camera.transform()->position();
        const std::uint32_t mask = camera.cullingMask;

        const RenderSettings& settings = RenderSettings::Get();
        bool withSky = false;
        // glClear obeys the write masks, so depth and stencil writes must be on before the switch
        // below or the old contents would stay.
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        switch (camera.clearFlags) {
        case Camera::ClearFlags::Skybox:
            if (settings.skybox) {
                // Colour is left alone, since the sky will fill the pixels that no opaque mesh
                // covers.
                glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                withSky = true;
                break;
            }
            [[fallthrough]];
        case Camera::ClearFlags::SolidColor:
            glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        case Camera::ClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); break;
        case Camera::ClearFlags::Nothing: break;
        }

        // Pixels of the window's height a unit at unit distance covers, for the far meshes.
        const float pixelsPerUnit = static_cast<float>(windowHeight) * 0.5f /
                                    std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f);
        std::vector<Item> opaque, transparent;
        for (MeshRenderer* r : MeshRenderer::all()) {
            if (!r->mesh || !InMask(mask, r->gameObject()->layer)) continue;
            if (r->material.color.a <= 0.0f && r->material.transparent()) continue;
            const auto [lo, hi] = r->WorldBounds();
            const Vector3 centre = (lo + hi) * 0.5f;
            // Half the box's diagonal, so the sphere contains the whole box and culling by it
            // cannot drop a visible corner.
            const float radius = glm::length(hi - lo) * 0.5f;
            if (!frustum.Sees(centre, radius)) continue;
            const float distance = glm::distance(centre, eye);
            // Compares the radius in pixels with the limit, multiplied out by the distance so that
            // a camera at the mesh's centre divides by nothing.
            const bool far = r->farMesh && radius * pixelsPerUnit < r->farBelowPixels * distance;
            (r->material.transparent() ? transparent : opaque).push_back({r, distance, far});
        }
        // Opaque near to far (less overdraw), grouped loosely by mesh.
        std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.distance < b.distance; });
        // Blending depends on order, so the farthest come first. The distance is to the centre of
        // the bounds, which orders whole meshes and not their single triangles.
        std::sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Meshes are wound (b - a) x (c - a) outward in our left-handed world, which the
        // view's Z flip turns clockwise on screen.
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        SetLights(viewProj, eye);
        // Opaque meshes go first, while depth writes are on, and so hide what comes later. They
        // are drawn without blending.
        DrawOpaque(opaque);
        if (withSky) {
            DrawSky(camera, proj);
            currentLit = nullptr;
        }

        DrawOutlines(mask, viewProj);

        // Transparent surfaces, back to front, both faces, without depth writes.
        glEnable(GL_BLEND);
        // Alpha has its own factors so that the target's alpha is not worn down: alpha 0.5 over an
        // opaque pixel gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        currentLit = nullptr; // outlines and the sky may have used other programs
        for (const Item& item : transparent) DrawMesh(*item.renderer, std::nullopt, 0.0f, item.far);

        // Particles, trails, world text and world canvases share one batch.
        flatVerts.clear();
        const Vector3 right = camera.transform()->right(), up = camera.transform()->up();
        for (ParticleEffect* fx : ParticleEffect::all()) {
            if (!InMask(mask, fx->gameObject()->layer)) continue;
            for (const auto& p : fx->particles()) {
                Color c = p.color;
                c.a *= ParticleEffect::FadeAlpha(p);
                // Half vectors along the camera's right and up, so the quad faces the viewer and
                // size is its full width.
                const Vector3 r = right * p.size * 0.5f, u = up * p.size * 0.5f;
                SolidQuad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, c);
            }
        }
        const double now = Time::time();
        for (TrailRenderer* trail : TrailRenderer::all()) {
            if (!InMask(mask, trail->gameObject()->layer)) continue;
            const auto& pts = trail->points();
            // Starts at 1 because a segment needs two points; a trail with none or one draws
            // nothing.
            for (std::size_t i = 1; i < pts.size(); ++i) {
                const Vector3 a = pts[i - 1].position, b = pts[i].position;
                // Perpendicular to both the segment and the line to the eye, which turns the
                // ribbon's flat side to the viewer. A segment pointing straight at the eye, or of
                // no length, gives a near-zero vector that could not be normalised, so it is
                // skipped.
                Vector3 side = glm::cross(b - a, eye - b);
                if (glm::length(side) < 1e-6f) continue;
                side = glm::normalize(side) * trail->width * 0.5f;
                Color c = trail->color;
                // Fades by the age of the segment's newer point: 0.5 seconds into a timeSec of 2
                // leaves 0.75. The lower bound on timeSec avoids a division by zero.
                c.a *= std::clamp(1.0f - static_cast<float>(now - pts[i].bornSec) / std::max(trail->timeSec, 1e-3f), 0.0f, 1.0f);
                SolidQuad(a - side, b - side, b + side, a + side, c);
            }
        }
        for (WorldText* text : worldTexts)
            if (InMask(mask, text->gameObject()->layer)) EmitWorldText(*text);
        for (Canvas* canvas : worldCanvases)
            if (InMask(mask, canvas->gameObject()->layer)) EmitCanvas(*canvas, true);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pulls the batch slightly towards the viewer in depth, so that text lying exactly on a
        // wall wins the depth test instead of flickering.
        glPolygonOffset(-1.0f, -1.0f);
        FlushFlat(viewProj);
        glDisable(GL_POLYGON_OFFSET_FILL);
        // Writes were off for the blended stages. Render's later clears depend on them being on
        // again.
        glDepthMask(GL_TRUE);
    }

    void DrawOutlines(std::uint32_t mask, const Matrix4& viewProj) {
        if (Outline::all().empty()) return;
        glEnable(GL_STENCIL_TEST);
        int ref = 0;
        for (Outline* outline : Outline::all()) {
            if (!InMask(mask, outline->gameObject()->layer)) continue;
            std::vector<MeshRenderer*> parts;
            for (MeshRenderer* r : outline->GetComponentsInChildren<MeshRenderer>())
                if (r->isActiveAndEnabled() && r->mesh) parts.push_back(r);
            if (parts.empty()) continue;
            // The stencil has 8 bits and 0 means unmarked, so references run from 1 to 255. The
            // 256th outline clears the marks and starts again at 1.
            if (++ref > 255) {
                glClear(GL_STENCIL_BUFFER_BIT);
                ref = 1;
            }
            // Mark the object's whole silhouette, then draw the grown shell outside it.
            glStencilFunc(GL_ALWAYS, ref, 0xFF);
            // Replaces the stencil wherever the object falls. With the depth test at ALWAYS, parts
            // hidden behind other things are marked as well, so no outline appears inside the
            // silhouette.
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDepthMask(GL_FALSE);
            glDepthFunc(GL_ALWAYS);
            glDisable(GL_CULL_FACE);
            // The colour passed here is not seen, as colour writes are off; giving one picks the
            // plain unlit variant. All parts are marked before any shell is drawn, which keeps
            // outlines from appearing where the parts meet.
            for (MeshRenderer* r : parts) DrawMesh(*r, Color(0.0f));
            glStencilFunc(GL_NOTEQUAL, ref, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthFunc(GL_LEQUAL);
            // The shell is depth tested again, so nearer objects cover it. The minimum width keeps
            // extrude above zero, the condition for the shader to grow the mesh.
            for (MeshRenderer* r : parts) DrawMesh(*r, outline->outlineColor, std::max(outline->outlineWidth, 0.001f));
        }
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LEQUAL);
        (void)viewProj;
    }

    void EmitWorldText(WorldText& text) {
        if (text.text.empty() || text.fontSize <= 0.0f) return;
        TextLayoutSettings st;
        // Dividing by the line height at size 1 makes fontSize the height of a line in the
        // object's own units. If that height is 1.2, a fontSize of 0.6 gives a size of 0.5.
        st.size = text.fontSize / std::max(font.LineHeight(1.0f), 1e-3f);
        st.alignment = text.alignment;
        st.wrap = text.maxWidth > 0.0f;
        st.boxSize = Vector2(std::max(text.maxWidth, 0.0f), 0.0f);
        // Centres the box on the object: a maxWidth of 4 runs from -2 to 2. Without a maxWidth the
        // box has no width and the text does not wrap.
        st.boxMin = Vector2(-st.boxSize.x * 0.5f, 0.0f);
        st.rightToLeft = text.rightToLeft;
        const TextLayoutResult layout = LayoutText(font, text.text, st);
        const Matrix4& m = text.transform()->localToWorldMatrix();
        // Readable from the +Z side: layout x runs along the object's -X.
        auto at = [&](float x, float y) { return Vector3(m * Vector4(-x, y, 0.0f, 1.0f)); };
        for (const GlyphQuad& q : layout.quads)
            Quad(at(q.min.x, q.min.y), at(q.max.x, q.min.y), at(q.max.x, q.max.y), at(q.min.x, q.max.y), q.uvMin, q.uvMax,
                 text.color);
    }

    // --- UI ------------------------------------------------------------------------------------

    struct UiBatch {
        // Index in flatVerts where the batch starts. It ends where the next one starts, or at the
        // end of the vertices for the last.
        std::size_t first = 0;
        std::optional<Rect> scissor;
    };
    std::vector<UiBatch> uiBatches;

    /// Maps a point of a rectangle's own space (pixels on a screen canvas) to where it is drawn.
    struct Placement {
        bool world = false;
        Rect rect;
        std::array<Vector3, 4> corners; // world canvases: bl, tl, tr, br
        Vector3 at(Vector2 p) const {
            if (!world) return Vector3(p, 0.0f);
            // Fractions across and up the rectangle, used to step along two edges from the
            // bottom-left corner. In a rect starting at 0 and 200 wide, x = 50 gives u = 0.25. A
            // rectangle without width or height yields 0 instead of dividing by zero.
            const float u = rect.width != 0.0f ? (p.x - rect.x) / rect.width : 0.0f;
            const float v = rect.height != 0.0f ? (p.y - rect.y) / rect.height : 0.0f;
            return corners[0] + (corners[3] - corners[0]) * u + (corners[1] - corners[0]) * v;
        }
    };

    void RectQuad(const Placement& pl, Rect r, Color c, Vector2 uvA, Vector2 uvC) {
        Quad(pl.at(r.min()), pl.at({r.x + r.width, r.y}), pl.at(r.max()), pl.at({r.x, r.y + r.height}), uvA, uvC, c);
    }

    void EmitText(const Placement& pl, const std::string& str, Rect box, float sizePx, TextAnchor align, bool wrap,
                  bool truncate, float spacing, bool rtl, Color color, TextLayoutResult* out = nullptr,
                  bool shrinkToFit = true) {
        TextLayoutSettings st;
        st.shrinkToFit = shrinkToFit;
        st.size = sizePx;
        st.boxMin = box.min();
        st.boxSize = box.size();
        st.alignment = align;
        st.wrap = wrap;
        st.truncate = truncate;
        st.lineSpacing = spacing;
        st.rightToLeft = rtl;
        TextLayoutResult layout = LayoutText(font, str, st);
        for (const GlyphQuad& q : layout.quads) RectQuad(pl, Rect::MinMax(q.min, q.max), color, q.uvMin, q.uvMax);
        // Hands the finished layout over for callers that need positions from it, such as the
        // caret in EmitCanvas.
        if (out) *out = std::move(layout);
    }

    static Color Tint(Graphic& g) {
        // Only the graphic named as the selectable's target takes its tint; other graphics below
        // the same selectable get white, which changes nothing.
        if (auto* s = g.GetComponentInParent<Selectable>(); s && s->targetGraphic.get() == &g) return s->TintColor();
        return Color(1.0f);
    }

    void EmitImage(const Placement& pl, Image& image, Color color) {
        const Rect r = image.rectTransform()->ScreenRect();
        if (image.sprite) color *= image.sprite->color;
        if (color.a <= 0.0f) return; // invisible (a look area, say): blending it would still shade every pixel
        // Types other than Filled ignore fillAmount. An empty fill returns before the label too,
        // so nothing of the image is drawn.
        const float fill = image.type == Image::Type::Filled ? image.fillAmount() : 1.0f;
        if (fill <= 0.0f) return;
        const Vector2 w = font.WhiteUv();
        if (image.ellipse && image.type == Image::Type::Simple) {
            const Vector2 c = r.center();
            // Forty slices of 9 degrees around the centre, scaled by half the width and half the
            // height.
            constexpr int Steps = 40;
            for (int i = 0; i < Steps; ++i) {
                const float a0 = 6.2831853f * static_cast<float>(i) / Steps;
                const float a1 = 6.2831853f * static_cast<float>(i + 1) / Steps;
                const Vector3 p0 = pl.at(c);
                const Vector3 p1 = pl.at(c + Vector2(std::cos(a0) * r.width, std::sin(a0) * r.height) * 0.5f);
                const Vector3 p2 = pl.at(c + Vector2(std::cos(a1) * r.width, std::sin(a1) * r.height) * 0.5f);
                flatVerts.insert(flatVerts.end(), {{p0, w, color}, {p1, w, color}, {p2, w, color}});
            }
        } else if (image.type == Image::Type::Filled && image.fillMethod == Image::FillMethod::Radial360 && fill < 1.0f) {
            // A pie from 12 o'clock, clockwise.
            const Vector2 c = r.center();
            // 48 slices for a full turn and at least 2: a fill of 0.25 takes 12, each 7.5 degrees.
            // A complete fill goes to the plain rectangle below instead.
            const int steps = std::max(2, static_cast<int>(std::ceil(fill * 48.0f)));
            auto edge = [&](float a) {
                const Vector2 d(std::sin(a), std::cos(a));
                // Stretches the direction until it meets the rectangle's border, whichever side
                // comes first. In a 100 by 50 rectangle, 45 degrees reaches the top edge at (25,
                // 25) from the centre. Angle 0 points up, since sine drives x and cosine y.
                const float k = 1.0f / std::max(std::abs(d.x) / std::max(r.width * 0.5f, 1e-3f),
                                                std::abs(d.y) / std::max(r.height * 0.5f, 1e-3f));
                return c + d * k;
            };
            for (int i = 0; i < steps; ++i) {
                const float a0 = fill * 6.2831853f * static_cast<float>(i) / static_cast<float>(steps);
                const float a1 = fill * 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(steps);
                const Vector3 p0 = pl.at(c), p1 = pl.at(edge(a0)), p2 = pl.at(edge(a1));
                flatVerts.insert(flatVerts.end(), {{p0, w, color}, {p2, w, color}, {p1, w, color}});
            }
        } else {
            Rect shown = r;
            if (image.type == Image::Type::Filled) {
                // The rectangle's origin stays put, so a vertical fill grows from the bottom and a
                // horizontal one from the left.
                if (image.fillMethod == Image::FillMethod::Vertical) shown.height *= fill;
                else shown.width *= fill;
            }
            RectQuad(pl, shown, color, w, w);
        }
        if (image.sprite && !image.sprite->label.empty()) {
            // Picks dark or light ink by the brightness of the final, tinted colour: pure yellow
            // gives 0.89 and dark ink, pure blue 0.11 and white ink. The ink keeps the image's
            // alpha, so both fade together.
            const Color ink = (color.r * 0.3f + color.g * 0.59f + color.b * 0.11f) > 0.6f ? Color(0.1f, 0.1f, 0.12f, color.a)
                                                                                           : Color(1.0f, 1.0f, 1.0f, color.a);
            // Inset a little so a shrunk label keeps a margin to the picture's edge.
            const Rect inset{r.x + r.width * 0.06f, r.y, r.width * 0.88f, r.height};
            EmitText(pl, image.sprite->label, inset, std::min(r.width, r.height) * 0.55f, TextAnchor::MiddleCenter, false,
                     false, 1.0f, false, ink);
        }
    }

    // Appends the canvas's graphics to flatVerts in the order ForEachGraphic visits them, which is
    // also the order they are painted. Screen canvases also open clip batches; world canvases map
    // through their corners and are not clipped.
    void EmitCanvas(Canvas& canvas, bool world) {
        canvas.ForEachGraphic([&](Graphic& g, const GroupState& state) {
            RectTransform* rt = g.rectTransform();
            if (!rt || state.alpha <= 0.0f) return;
            Placement pl;
            pl.world = world;
            if (world) {
                pl.rect = canvas.GetComponent<RectTransform>() ? canvas.GetComponent<RectTransform>()->ScreenRect() : Rect{};
                if (auto* crt = canvas.GetComponent<RectTransform>()) crt->GetWorldCorners(pl.corners);
            }
            std::optional<Rect> clip;
            if (!world)
                for (Transform* t = g.transform(); t; t = t->parent())
                    if (t->gameObject()->GetComponent<RectMask>())
                        if (auto* mrt = t->gameObject()->GetComponent<RectTransform>()) {
                            clip = mrt->ScreenRect();
                            break;
                        }
            // Must come before the graphic's vertices are added, because the current size becomes
            // the batch's start. Neighbours with the same clip share a batch, even across
            // canvases. A graphic that turns out invisible can leave an empty batch, which
            // DrawScreenUi skips.
            if (!world && (uiBatches.empty() || uiBatches.back().scissor != clip)) uiBatches.push_back({flatVerts.size(), clip});
            Color color = g.color * Tint(g);
            color.a *= state.alpha;
            if (color.a <= 0.0f) return;
            if (auto* image = dynamic_cast<Image*>(&g)) {
                EmitImage(pl, *image, color);
            } else if (auto* text = dynamic_cast<Text*>(&g)) {
                const float px = static_cast<float>(text->fontSize) * rt->UnitsToPixels().y;
                if (text->outlineColor.a > 0.0f) {
                    // Four copies offset diagonally, under the text, make an edge all round it.
                    Color edge = text->outlineColor;
                    // Multiplying by the text's alpha, group included, makes the edge fade along
                    // with the text.
                    edge.a *= color.a;
                    // One pixel at least, otherwise a twentieth of the size: 40-pixel text gets
                    // copies shifted by 2 pixels each way.
                    const float d = std::max(1.0f, px * 0.05f);
                    for (const Vector2 offset : {Vector2(d, -d), Vector2(-d, -d), Vector2(d, d), Vector2(-d, d)}) {
                        Rect box = rt->ScreenRect();
                        box.x += offset.x;
                        box.y += offset.y;
                        EmitText(pl, text->text, box, px, text->alignment,
                                 text->horizontalOverflow == HorizontalWrapMode::Wrap,
                                 text->verticalOverflow == VerticalWrapMode::Truncate, text->lineSpacing,
                                 text->rightToLeft, edge, nullptr, text->shrinkToFit);
                    }
                }
                TextLayoutResult layout;
                EmitText(pl, text->text, rt->ScreenRect(), px, text->alignment,
                         text->horizontalOverflow == HorizontalWrapMode::Wrap,
                         text->verticalOverflow == VerticalWrapMode::Truncate, text->lineSpacing, text->rightToLeft, color,
                         &layout, text->shrinkToFit);
                // The caret shows only in the focused field's own text component, for the first
                // half of each second. It takes its place from the layout just made, so the text
                // must be emitted first.
                if (auto* field = text->GetComponentInParent<InputField>();
                    field && field->textComponent.get() == text && field->isFocused() &&
                    std::fmod(Time::realtimeSinceStartup(), 1.0) < 0.5) {
                    const Vector2 w = font.WhiteUv();
                    const float width = std::max(1.0f, px * 0.08f);
                    RectQuad(pl, Rect{layout.caret.x, layout.caret.y, width, layout.caretHeight}, color, w, w);
                }
            }
        });
    }

    void DrawScreenUi(int width, int height) {
        flatVerts.clear();
        uiBatches.clear();
        for (Canvas* canvas : Canvas::AllInDrawOrder())
            if (canvas->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) EmitCanvas(*canvas, false);
        if (flatVerts.empty()) return;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // One unit is one pixel with y running up from the bottom-left, the same origin glScissor
        // uses, so clip rectangles need no flipping.
        const Matrix4 ortho = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
        // One upload, one draw per clip change.
        const std::vector<FlatVertex> all = std::move(flatVerts);
        for (std::size_t i = 0; i < uiBatches.size(); ++i) {
            // With batches starting at 0 and 120 in 300 vertices, the first draws 0 to 119 and the
            // second 120 to 299.
            const std::size_t end = i + 1 < uiBatches.size() ? uiBatches[i + 1].first : all.size();
            if (end <= uiBatches[i].first) continue;
            if (const auto& s = uiBatches[i].scissor) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(static_cast<GLint>(std::floor(s->x)), static_cast<GLint>(std::floor(s->y)),
                          static_cast<GLsizei>(std::ceil(std::max(s->width, 0.0f))),
                          static_cast<GLsizei>(std::ceil(std::max(s->height, 0.0f))));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            // FlushFlat reads flatVerts, so each batch is copied back into it from the full list,
            // which was moved aside for this.
            flatVerts.assign(all.begin() + static_cast<std::ptrdiff_t>(uiBatches[i].first),
                             all.begin() + static_cast<std::ptrdiff_t>(end));
            FlushFlat(ortho);
        }
        glDisable(GL_SCISSOR_TEST);
        flatVerts.clear();
    }

    void CollectSceneLists() {
        // Walking the whole scene is costly, so the text list is kept until the version moves. The
        // engine is compared as well, because pointers gathered from another engine must not be
        // used.
        if (WorldText::version() != worldTextsVersion || Engine::Current() != worldTextsEngine) {
            worldTextsVersion = WorldText::version();
            worldTextsEngine = Engine::Current();
            worldTexts.clear();
            if (worldTextsEngine)
                worldTextsEngine->ForEachRoot([&](GameObject* root) {
                    for (WorldText* t : root->GetComponentsInChildren<WorldText>())
                        if (t->isActiveAndEnabled()) worldTexts.push_back(t);
                });
        }
        // Canvases are gathered anew each frame, so a change of render mode takes effect in the
        // next one.
        worldCanvases.clear();
        for (Canvas* canvas : Canvas::AllInDrawOrder())
            if (canvas->renderMode == Canvas::RenderMode::WorldSpace) worldCanvases.push_back(canvas);
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as the unique_ptr needs in order to delete it.
Renderer::~Renderer() = default;

const Renderer::Stats& Renderer::stats() const { return impl_->stats; }
FontAtlas& Renderer::font() { return impl_->font; }

void Renderer::SetInstancing(bool on) { impl_->instancing = on; }

// A case-sensitive search for known software rasterisers in the driver's renderer string. The
// answer only turns the extra flushes in DrawOpaque on.
bool Renderer::RasterisesOnTheCpu(std::string_view glRenderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "SwiftShader"})
        if (glRenderer.find(name) != std::string_view::npos) return true;
    return false;
}

// Needs a current GL context. On failure error says why and ready stays false, which makes Render
// draw nothing.
bool Renderer::Initialize(std::string& error) {
    Impl& r = *impl_;
    const std::string header = epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\n";
    r.glslHeader = header;
    const auto* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    r.flushDuringOpaque = glRenderer && RasterisesOnTheCpu(glRenderer);
    // One variant now, so a shader that cannot build at all fails here; the rest on first use.
    if (!r.MeshProgram(Impl::MeshProgramIndex(0, false, false), error)) return false;
    if (!Link(r.sky, header, kSkyVertex, kSkyFragment, error) || !Link(r.flat, header, kFlatVertex, kFlatFragment, error))
        return false;
    if (!r.font.Load(FontAtlas::DefaultFontPath(), error)) return false;
    glGenVertexArrays(1, &r.emptyVao);
    glGenVertexArrays(1, &r.flatVao);
    glGenBuffers(1, &r.flatVbo);
    glBindVertexArray(r.flatVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.flatVbo);
    glEnableVertexAttribArray(0);
    // The VAO remembers the buffer's name along with the layout, so FlushFlat may reallocate
    // flatVbo's storage without setting these pointers again.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(offsetof(FlatVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(offsetof(FlatVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(offsetof(FlatVertex, color)));
    glBindVertexArray(0);
    glGenTextures(1, &r.atlasTexture);
    glBindTexture(GL_TEXTURE_2D, r.atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    r.SyncAtlas();
    r.ready = true;
    return true;
}

void Renderer::Render(int width, int height) {
    Impl& r = *impl_;
    r.stats = {};
    if (!r.ready || !Engine::Current()) return;
    RenderScale& scale = RenderScale::Get();
    const auto start = std::chrono::steady_clock::now();
    // Measured from start to start, so time spent outside Render counts too. The first frame has
    // no predecessor and reports nothing.
    if (r.lastFrameStart) scale.AddFrameTime(std::chrono::duration<double>(start - *r.lastFrameStart).count());
    r.lastFrameStart = start;

    GLint target = 0;
    // The caller's framebuffer need not be number 0, so it is asked for here and restored before
    // the blit and the UI.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    const float fraction = scale.current();
    // Rounded and at least 1, so a tiny window still gives a valid target. A width of 1280 at 0.75
    // becomes 960.
    const int sceneW = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * fraction)));
    const int sceneH = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * fraction)));
    const bool reduced = (sceneW < width || sceneH < height) && r.BindSceneTarget(sceneW, sceneH);
    // A refused target can leave the scene framebuffer bound, so the caller's one is bound again.
    if (!reduced) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    r.stats.renderScale = reduced ? fraction : 1.0f;
    glViewport(0, 0, reduced ? sceneW : width, reduced ? sceneH : height);
    // glClear and glBlitFramebuffer both obey the scissor and glClear the write masks, so state
    // left over from elsewhere is reset first.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Gives a black picture when there are no cameras or when the first one clears nothing.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    r.CollectSceneLists();
    std::vector<Camera*> cameras = Camera::allCameras();
    // Lower depth is drawn first and so ends up underneath. The stable sort keeps cameras of equal
    // depth in their listed order from frame to frame.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // The window's full height, not the reduced one, so the switch to far meshes does not shift
    // when the render scale changes.
    r.windowHeight = height;
    for (Camera* camera : cameras) r.DrawCamera(*camera);
    if (reduced) {
        // The 3D view stretched over the window, then the UI at the window's own resolution.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
        glDisable(GL_SCISSOR_TEST);
        // Only colour is copied; the UI draws without a depth test and needs nothing more. The
        // blit overwrites the whole window, so it has to come before the UI.
        glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(0, 0, width, height);
    }
    r.DrawScreenUi(width, height);
    // Checking every cached copy is spread out to once in 300 frames, so an unused mesh or texture
    // may stay on the GPU that long.
    if (++r.frames % 300 == 0) r.Prune();
}

} // namespace engine
