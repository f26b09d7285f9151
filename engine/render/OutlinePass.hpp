#pragma once

#include <cstdint>

namespace engine {

class GlDevice;
class MeshDrawer;

/// Each Outline's object drawn again as a shell grown by its width, in its colour, where the
/// object itself does not cover (its whole silhouette is marked in the stencil first).
class OutlinePass {
public:
    OutlinePass(GlDevice& gl, MeshDrawer& meshes) : gl_(gl), meshes_(meshes) {}
    /// The outlines whose objects are in the camera's culling `mask`.
    void Draw(std::uint32_t mask);

private:
    GlDevice& gl_;
    MeshDrawer& meshes_;
};

} // namespace engine
