#pragma once

#include "engine/core/Math.hpp"

namespace engine {

class Camera;
class FlatBatch;
class GlDevice;
class WorldLists;
class WorldText;

/// The flat things in the world, in one batch after the transparent meshes: particles and
/// trails facing the camera, world texts and world-space canvases. Blended, depth tested but
/// not written, pulled a little towards the camera so a text on a surface stays in front of it.
class WorldFlatPass {
public:
    WorldFlatPass(GlDevice& gl, FlatBatch& batch) : gl_(gl), batch_(batch) {}
    void Draw(const Camera& camera, const Matrix4& viewProj, const WorldLists& lists);

private:
    void EmitWorldText(WorldText& text);

    GlDevice& gl_;
    FlatBatch& batch_;
};

} // namespace engine
