#pragma once

#include "engine/render/SceneGathering.hpp"

#include <vector>

namespace engine {

class GlDevice;
class MeshDrawer;

/// The transparent meshes far to near, blended over what is drawn, both faces, depth tested
/// but not written.
class TransparentPass {
public:
    TransparentPass(GlDevice& gl, MeshDrawer& meshes) : gl_(gl), meshes_(meshes) {}
    void Draw(const std::vector<DrawItem>& transparent);

private:
    GlDevice& gl_;
    MeshDrawer& meshes_;
};

} // namespace engine
