#include "engine/render/OpaquePass.hpp"

#include "engine/render/GlDevice.hpp"
#include "engine/render/LightAssignment.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshDrawing.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

/// The item's mesh's longest edge in the world: stretched by its transform's largest scale.
float WorldLongestEdge(const DrawItem& item) {
    const Matrix4& m = item.renderer->transform()->localToWorldMatrix();
    const Vector3 shape = item.renderer->ShapeScale();
    const float stretch = std::max({glm::length(Vector3(m[0])) * std::abs(shape.x), glm::length(Vector3(m[1])) * std::abs(shape.y),
                                    glm::length(Vector3(m[2])) * std::abs(shape.z)});
    return item.mesh()->longestEdge() * stretch;
}

} // namespace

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
        lights_.Pick(lo, hi, WorldLongestEdge(item), item.lights, item.mesh()->facetted());
    }
    int sinceFlush = 0;
    for (const InstanceGrouping::Draw& draw : grouping_.Group(opaque, instancing_)) {
        const DrawItem& item = opaque[draw.item];
        meshes_.Draw(*item.renderer, std::nullopt, 0.0f, item.far, draw.also, &item.lights);
        // Hands what is queued to a software rasteriser, so its threads shade the near (large)
        // meshes while the rest are still being submitted.
        if (flushWhileDrawing_ && ++sinceFlush == kDrawsPerFlush) {
            gl_.Flush();
            sinceFlush = 0;
        }
    }
}

} // namespace engine
