#pragma once

#include "engine/core/GameObject.hpp"

#include <array>

namespace engine {

/// A box (local centre and size) that agents walk around. A carving obstacle
/// cuts its footprint, widened by the agents' radius, out of the nav mesh on
/// the next Build/Rebuild; a non-carving one is ignored by the mesh.
class NavMeshObstacle : public Component {
public:
    Vector3 center{0.0f};  ///< local centre of the box
    Vector3 size{1.0f};    ///< local size of the box
    bool carve = true;
    FIELDS(center, size, carve)

    /// The eight world corners of the box.
    std::array<Vector3, 8> WorldCorners() const;
};

} // namespace engine
