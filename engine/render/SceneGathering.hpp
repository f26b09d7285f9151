#pragma once

#include "engine/core/Math.hpp"
#include "engine/render/LightAssignment.hpp"
#include "engine/render/MeshRenderer.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Camera;
class Canvas;
class Engine;
class WorldText;

/// Whether a culling mask takes objects of `layer`.
bool InMask(std::uint32_t mask, int layer);

/// The six planes of a view-projection matrix (normals inward).
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4& viewProj);
    /// Whether any of the sphere is inside.
    bool Sees(Vector3 centre, float radius) const;
};

/// A mesh a camera sees.
struct DrawItem {
    MeshRenderer* renderer;
    float distance;                    ///< of its bounds' centre from the camera
    bool far = false;                  ///< small on screen: its far mesh is drawn
    LightPick lights;                  ///< the point lights it is lit by (opaque pass)

    /// The mesh drawn for it.
    const std::shared_ptr<const Mesh>& mesh() const { return far && renderer->farMesh ? renderer->farMesh : renderer->mesh; }
};

struct VisibleMeshes {
    std::vector<DrawItem> opaque;      ///< near to far (less overdraw)
    std::vector<DrawItem> transparent; ///< far to near, for blending
};

/// The enabled meshes in the camera's culling mask and view, each with its far mesh chosen
/// from how large it looks in a window `windowHeight` pixels high. Fully transparent ones
/// are left out.
VisibleMeshes GatherMeshes(const Camera& camera, const Matrix4& viewProj, int windowHeight);

/// The world texts and world-space canvases to draw this frame. The texts are gathered from
/// the scene again only when one was enabled or disabled (or the engine changed).
class WorldLists {
public:
    void Refresh();
    const std::vector<WorldText*>& texts() const { return texts_; }
    const std::vector<Canvas*>& canvases() const { return canvases_; }

private:
    std::vector<WorldText*> texts_; ///< enabled, in scene order
    std::uint64_t textsVersion_ = ~std::uint64_t{0};
    const Engine* textsEngine_ = nullptr;
    std::vector<Canvas*> canvases_;
};

} // namespace engine
