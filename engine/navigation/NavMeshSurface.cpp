/*
 * Gives the walkable top face of a surface's box as world corners.
 */
#include "engine/navigation/NavMeshSurface.hpp"

namespace engine {

std::array<Vector3, 4> NavMeshSurface::WorldTopCorners() const {
    const Vector3 half = size * 0.5f;
    // With size.y 0 the face lies at center.y; with size.y 2 it lies 1 above.
    const float top = center.y + half.y;
    const Transform* t = transform();
    return {t->TransformPoint({center.x - half.x, top, center.z - half.z}),
            t->TransformPoint({center.x - half.x, top, center.z + half.z}),
            t->TransformPoint({center.x + half.x, top, center.z + half.z}),
            t->TransformPoint({center.x + half.x, top, center.z - half.z})};
}

} // namespace engine
