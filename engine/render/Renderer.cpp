#include "engine/render/Renderer.hpp"

#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/render/FlatBatch.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/GlDevice.hpp"
#include "engine/render/LightAssignment.hpp"
#include "engine/render/MeshDrawing.hpp"
#include "engine/render/OpaquePass.hpp"
#include "engine/render/OutlinePass.hpp"
#include "engine/render/RenderScale.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/SceneGathering.hpp"
#include "engine/render/SkyPass.hpp"
#include "engine/render/TransparentPass.hpp"
#include "engine/render/UiPass.hpp"
#include "engine/render/WorldFlatPass.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>
#include <vector>

namespace engine {

namespace {

/// CPU time the calling thread has used, in seconds; negative where the platform cannot tell.
double ThreadCpuSeconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#endif
    return -1.0;
}

} // namespace

// The frame's order lives here; each step in its own file.
struct Renderer::Impl {
    Stats stats;
    FontAtlas font;
    // Each part after the parts it holds on to, so it is destroyed before them.
    GlDevice gl;
    LightAssignment lights;
    MeshDrawer meshes{gl, lights};
    FlatBatch flat{gl, font};
    OpaquePass opaque{gl, meshes, lights};
    SkyPass sky{gl};
    OutlinePass outlines{gl, meshes};
    TransparentPass transparent{gl, meshes};
    WorldFlatPass world{gl, flat};
    UiPass ui{gl, flat};
    WorldLists worldLists;

    long long frames = 0;
    bool ready = false;
    int windowHeight = 720;
    std::optional<std::chrono::steady_clock::time_point> lastFrameStart;
    double lastFrameCpu = -1.0; ///< the main thread's CPU time at the last frame's start

    /// Clears what the camera's clear flags ask for; whether its sky is to be drawn.
    bool ClearFor(const Camera& camera) {
        gl.SetDepthWrite(true);
        gl.SetStencilWriteMask(0xFF);
        switch (camera.clearFlags) {
        case Camera::ClearFlags::Skybox:
            if (RenderSettings::Get().skybox) {
                gl.ClearDepthAndStencil();
                return true;
            }
            [[fallthrough]];
        case Camera::ClearFlags::SolidColor: {
            const Color& c = camera.backgroundColor;
            gl.ClearAll(Color(c.r, c.g, c.b, 1.0f));
            break;
        }
        case Camera::ClearFlags::Depth: gl.ClearDepthAndStencil(); break;
        case Camera::ClearFlags::Nothing: break;
        }
        return false;
    }

    void DrawCamera(Camera& camera) {
        ++stats.cameras;
        const Matrix4 proj = camera.projectionMatrix();
        const Matrix4 viewProj = proj * camera.worldToCameraMatrix();
        const bool withSky = ClearFor(camera);
        VisibleMeshes seen = GatherMeshes(camera, viewProj, windowHeight);
        lights.Gather(camera.transform()->position());
        meshes.BeginPass(viewProj);
        opaque.Draw(seen.opaque);
        if (withSky) sky.Draw(camera, proj, lights);
        outlines.Draw(camera.cullingMask);
        transparent.Draw(seen.transparent);
        world.Draw(camera, viewProj, worldLists);
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as the unique_ptr needs in order to delete it.
Renderer::~Renderer() = default;

const Renderer::Stats& Renderer::stats() const { return impl_->stats; }
FontAtlas& Renderer::font() { return impl_->font; }

void Renderer::SetInstancing(bool on) { impl_->opaque.SetInstancing(on); }

// A case-sensitive search for known software rasterisers in the driver's renderer string. The
// answer only turns the extra flushes in DrawOpaque on.
bool Renderer::RasterisesOnTheCpu(std::string_view glRenderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "SwiftShader"})
        if (glRenderer.find(name) != std::string_view::npos) return true;
    return false;
}

bool Renderer::Initialize(std::string& error) {
    Impl& r = *impl_;
    r.opaque.SetFlushWhileDrawing(RasterisesOnTheCpu(GlDevice::RendererName()));
    // One mesh variant now, so a shader that cannot build at all fails here; the rest on first use.
    if (!r.meshes.Initialize(error) || !r.sky.Initialize(error) || !r.flat.Initialize(error)) return false;
    if (!r.font.Load(FontAtlas::DefaultFontPath(), error)) return false;
    r.gl.CreateFrameObjects(r.font);
    r.ready = true;
    return true;
}

void Renderer::Render(int width, int height) {
    Impl& r = *impl_;
    r.stats = {};
    if (!r.ready || !Engine::Current()) return;
    RenderScale& scale = RenderScale::Get();
    // Frame start to frame start, and the main thread's own work in it: what it did not spend
    // working it spent waiting for the rasteriser (or for the machine).
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuSeconds();
    if (r.lastFrameStart)
        scale.AddFrameTime(std::chrono::duration<double>(start - *r.lastFrameStart).count(),
                           cpu >= 0.0 && r.lastFrameCpu >= 0.0 ? cpu - r.lastFrameCpu : -1.0);
    r.lastFrameStart = start;
    r.lastFrameCpu = cpu;
    r.gl.BeginFrame();

    // The 3D view at the render scale's fraction of the window, into its own target when that
    // is below full size.
    const unsigned target = r.gl.BoundDrawFramebuffer();
    const float fraction = scale.current();
    const int sceneW = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * fraction)));
    const int sceneH = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * fraction)));
    const bool reduced = (sceneW < width || sceneH < height) && r.gl.BindSceneTarget(sceneW, sceneH);
    if (!reduced) r.gl.BindFramebuffer(target);
    r.stats.renderScale = reduced ? fraction : 1.0f;
    r.gl.SetViewport(reduced ? sceneW : width, reduced ? sceneH : height);
    r.gl.DisableScissor();
    r.gl.SetColorWrite(true);
    r.gl.SetDepthWrite(true);
    r.gl.ClearAll(Color(0.0f, 0.0f, 0.0f, 1.0f));

    r.worldLists.Refresh();
    std::vector<Camera*> cameras = Camera::allCameras();
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    r.windowHeight = height;
    for (Camera* camera : cameras) r.DrawCamera(*camera);
    if (reduced) {
        // The 3D view stretched over the window, then the UI at the window's own resolution.
        r.gl.BlitSceneTarget(sceneW, sceneH, target, width, height);
        r.gl.SetViewport(width, height);
    }
    r.ui.Draw(width, height);
    r.stats.drawCalls = r.gl.counters().drawCalls;
    r.stats.triangles = r.gl.counters().triangles;
    if (++r.frames % 300 == 0) r.gl.Prune();
}

} // namespace engine
