#pragma once

#include "engine/core/Math.hpp"

namespace engine {

/// An axis-aligned box in world space.
struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f}; ///< half the size on each axis

    Bounds() = default;
    Bounds(const Vector3& c, const Vector3& fullSize) : center(c), extents(fullSize * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    /// True when the point lies inside or on the box.
    bool Contains(const Vector3& point) const {
        const Vector3 d = glm::abs(point - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool Intersects(const Bounds& other) const {
        const Vector3 d = glm::abs(other.center - center);
        const Vector3 e = extents + other.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
    /// Grows the box to take in `point`.
    void Encapsulate(const Vector3& point) {
        const Vector3 lo = glm::min(min(), point);
        const Vector3 hi = glm::max(max(), point);
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }
};

} // namespace engine
