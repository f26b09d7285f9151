#pragma once

#include "engine/core/GameObject.hpp"

#include <array>

namespace engine {

/// Marks walkable floor for the nav mesh: the top face of a box given in the
/// local space of its object (a flat area when size.y is 0). Read by NavMesh::Build;
/// moving or switching it takes effect on the next Build/Rebuild.
class NavMeshSurface : public Component {
public:
    Vector3 center{0.0f};               ///< local centre of the box
    Vector3 size{10.0f, 0.0f, 10.0f};   ///< local size; the face at center.y + size.y / 2 is walked on
    FIELDS(center, size)

    /// The four world corners of the walkable (top) face, in winding order.
    std::array<Vector3, 4> WorldTopCorners() const;
};

} // namespace engine
