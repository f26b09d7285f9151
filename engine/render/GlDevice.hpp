#pragma once

#include "engine/core/Math.hpp"
#include "engine/render/ShaderSources.hpp"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

namespace engine {

class FontAtlas;
class Mesh;
class Texture;

/// One corner of the flat triangles: UI, text, particles and trails, textured from the font
/// atlas (its white block for solid colour) and coloured per vertex.
struct FlatVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

/// Floats per mesh instance, in the order of the mesh shader's attributes 3 to 11: the model
/// matrix (16), the normal matrix (9), the shape scale (3) and the colour (4).
inline constexpr int kInstanceFloats = 16 + 9 + 3 + 4;

/// A linked program and the locations of its uniforms, looked up once by name.
struct GlProgram {
    unsigned id = 0;
    std::unordered_map<std::string, int> locations;
};

/// A mesh's vertex array and buffers on the GPU.
struct GlMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
    std::weak_ptr<const Mesh> source;
};

enum class DepthFunc { LessEqual, Always };

/// The renderer's one door to OpenGL 3.3 core, ES 3.0 or WebGL 2: programs, buffers, textures,
/// state, draw calls and the reduced render scale's framebuffer. No other file of the renderer
/// includes a GL header; what differs by platform (the header, the shading language's prelude,
/// the driver's name) is in GlApi.hpp and the platform's GlContext.cpp.
/// Needs a current context from the first call that makes something to its destruction.
class GlDevice {
public:
    GlDevice() = default;
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    /// The version line and precision the current context's shading language takes.
    static const ShaderPrelude& Prelude();
    /// The driver's GL_RENDERER string ("" when it gives none).
    static std::string RendererName();

    /// Makes the objects every frame uses: the vertex arrays, the flat triangles' buffer and the
    /// font atlas's texture (uploaded now).
    void CreateFrameObjects(const FontAtlas& font);
    /// Forgets which program is current and zeroes the draw counters; once at a frame's start.
    void BeginFrame();

    // --- Programs ------------------------------------------------------------------------

    /// Compiles and links; null with `error` set when it cannot. A program lives as long as
    /// the device.
    GlProgram* Link(const ShaderSource& source, std::string& error);
    /// Makes `program` current (nothing to do when it is).
    void Use(GlProgram& program);
    /// Uniforms of the current program, which `program` must be.
    void SetUniform(GlProgram& program, const char* name, const Matrix4& value);
    void SetUniform(GlProgram& program, const char* name, const Vector4& value);
    void SetUniform(GlProgram& program, const char* name, const Vector3& value);
    void SetUniform(GlProgram& program, const char* name, const Vector2& value);
    void SetUniform(GlProgram& program, const char* name, float value);
    void SetUniform(GlProgram& program, const char* name, int value);
    /// An array uniform from its first element (`name` is "uArray[0]").
    void SetUniforms(GlProgram& program, const char* name, std::span<const Vector4> values);
    void SetUniforms(GlProgram& program, const char* name, std::span<const Vector3> values);

    // --- Meshes and textures -------------------------------------------------------------

    /// The GPU copy of `mesh`, uploaded on first use.
    const GlMesh& MeshFor(const std::shared_ptr<const Mesh>& mesh);
    /// Binds `texture` to texture unit `unit`, uploaded again whenever its version moved; unit
    /// 0 is the active one after it.
    void BindTexture(int unit, const std::shared_ptr<Texture>& texture);
    /// Binds the font atlas to unit 0, uploaded again when its version moved.
    void BindAtlas(const FontAtlas& font);
    /// Drops the GPU copies of meshes and textures nothing uses any more.
    void Prune();

    // --- Draws (counted) -----------------------------------------------------------------

    /// One mesh with the current program: one instance's values, or several instances' one
    /// after the other (kInstanceFloats each) in one instanced call.
    void DrawMesh(const GlMesh& mesh, std::span<const float> instances);
    /// Flat triangles with the current program, streamed through one buffer.
    void DrawFlat(std::span<const FlatVertex> vertices);
    /// One triangle covering the screen, its corners made by the vertex shader; counted as a
    /// draw but not among the triangles, which are the scene's.
    void DrawScreenTriangle();
    /// Hands the queued commands to the driver without waiting for them.
    void Flush();

    struct Counters {
        int drawCalls = 0;
        int triangles = 0;
    };
    /// Since BeginFrame.
    const Counters& counters() const { return counters_; }

    // --- State ---------------------------------------------------------------------------

    void SetViewport(int width, int height);
    void SetColorWrite(bool on);
    void SetDepthWrite(bool on);
    void SetDepthTest(bool on);
    void SetDepthFunc(DepthFunc func);
    void SetStencilWriteMask(unsigned mask);
    void SetCulling(bool on);
    /// Faces wound clockwise on screen are the front; the back ones are culled.
    void SetClockwiseFrontFaces();
    /// Source over destination by alpha (the destination's alpha kept as coverage), or none.
    void SetAlphaBlending(bool on);
    void EnableScissor(int x, int y, int width, int height);
    void DisableScissor();
    /// Moves filled polygons' depth by `factor` x slope + `units` x the smallest step.
    void EnablePolygonOffset(float factor, float units);
    void DisablePolygonOffset();
    void SetStencilTest(bool on);
    /// Every fragment passes and writes `ref` into the stencil.
    void StencilMark(int ref);
    /// Only fragments where the stencil is not `ref` pass; the stencil is kept.
    void StencilOutside(int ref);

    void ClearAll(Color color);
    void ClearDepthAndStencil();
    void ClearStencil();

    // --- Framebuffers --------------------------------------------------------------------

    /// The framebuffer draws go to now (the window's, or a caller's own).
    unsigned BoundDrawFramebuffer() const;
    void BindFramebuffer(unsigned framebuffer);
    /// Binds a target of `width` x `height` for the 3D view, made or resized as needed; false
    /// when the driver refuses it, then and from then on (the view is drawn at full size).
    bool BindSceneTarget(int width, int height);
    /// Stretches the scene target's `width` x `height` over `framebuffer`'s `toWidth` x
    /// `toHeight`, and leaves `framebuffer` bound for everything after.
    void BlitSceneTarget(int width, int height, unsigned framebuffer, int toWidth, int toHeight);

private:
    struct GpuTexture {
        unsigned id = 0;
        std::uint64_t version = 0;
        std::weak_ptr<Texture> source;
    };

    int Location(GlProgram& program, const char* name);
    static void Release(GlMesh& mesh);
    void SyncAtlas(const FontAtlas& font);

    std::deque<GlProgram> programs_;
    GlProgram* current_ = nullptr;
    Counters counters_;

    std::unordered_map<std::uint64_t, GlMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    unsigned atlasTexture_ = 0;
    std::uint64_t atlasVersion_ = 0;
    unsigned emptyVao_ = 0;
    unsigned instanceVbo_ = 0;
    unsigned flatVao_ = 0, flatVbo_ = 0;
    std::size_t flatCapacity_ = 0;

    // The 3D view's own target while it is drawn below the window's resolution.
    unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    int sceneWidth_ = 0, sceneHeight_ = 0;
    bool sceneTargetRefused_ = false;
};

} // namespace engine
