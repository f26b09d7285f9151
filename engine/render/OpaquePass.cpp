#include "engine/render/OpaquePass.hpp"

#include "engine/render/GlDevice.hpp"
#include "engine/render/LightAssignment.hpp"
#include "engine/render/MeshDrawing.hpp"

namespace engine {

void OpaquePass::Draw(std::vector<DrawItem>& opaque) {
    gl_.SetDepthTest(true);
    gl_.SetDepthFunc(DepthFunc::LessEqual);
    gl_.SetCulling(true);
    // Meshes are wound (b - a) x (c - a) outward in our left-handed world, which the view's Z
    // flip turns clockwise on screen.
    gl_.SetClockwiseFrontFaces();
    gl_.SetAlphaBlending(false);

    for (DrawItem& item : opaque) {
        const auto [lo, hi] = item.renderer->WorldBounds();
        lights_.Reaching(lo, hi, item.lights);
    }
    int sinceFlush = 0;
    for (const InstanceGrouping::Draw& draw : grouping_.Group(opaque, instancing_)) {
        const DrawItem& item = opaque[draw.item];
        meshes_.Draw(*item.renderer, std::nullopt, 0.0f, item.far, draw.also);
        // Hands what is queued to a software rasteriser, so its threads shade the near (large)
        // meshes while the rest are still being submitted.
        if (flushWhileDrawing_ && ++sinceFlush == kDrawsPerFlush) {
            gl_.Flush();
            sinceFlush = 0;
        }
    }
}

} // namespace engine
