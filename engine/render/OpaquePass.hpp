#pragma once

#include "engine/render/Instancing.hpp"

#include <vector>

namespace engine {

class GlDevice;
class LightAssignment;
class MeshDrawer;

/// The opaque meshes near to far, depth tested and written, back faces culled; the ones
/// sharing a mesh, a material and their point lights in one instanced call.
class OpaquePass {
public:
    OpaquePass(GlDevice& gl, MeshDrawer& meshes, const LightAssignment& lights)
        : gl_(gl), meshes_(meshes), lights_(lights) {}

    /// Hands the driver what is queued every few draws: for one that rasterises on the CPU
    /// (see Renderer::RasterisesOnTheCpu).
    void SetFlushWhileDrawing(bool on) { flushWhileDrawing_ = on; }
    /// Off draws each item alone: the same picture in more calls.
    void SetInstancing(bool on) { instancing_ = on; }

    /// `opaque` as gathered for the camera, near to far; marks the lights reaching each.
    void Draw(std::vector<DrawItem>& opaque);

private:
    static constexpr int kDrawsPerFlush = 24;

    GlDevice& gl_;
    MeshDrawer& meshes_;
    const LightAssignment& lights_;
    InstanceGrouping grouping_;
    bool flushWhileDrawing_ = false;
    bool instancing_ = true;
};

} // namespace engine
