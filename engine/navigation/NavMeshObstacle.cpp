/*
 * Computes an obstacle's box corners in world space through its object's transform.
 */
#include "engine/navigation/NavMeshObstacle.hpp"

namespace engine {

std::array<Vector3, 8> NavMeshObstacle::WorldCorners() const {
    const Vector3 half = size * 0.5f;
    const Transform* t = transform();
    std::array<Vector3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the x, y and z side: 5 gives (+, -, +).
        const Vector3 sign{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
        corners[static_cast<std::size_t>(i)] = t->TransformPoint(center + sign * half);
    }
    return corners;
}

} // namespace engine
