#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/physics/Bounds.hpp"

#include <array>

namespace engine {

class PhysicsWorld;
class Rigidbody;

namespace detail {
struct ColliderProxy;

/// A collider's shape in world space (scale applied, centre offset included).
struct WorldShape {
    enum class Kind { Box, Sphere, Capsule } kind = Kind::Box;
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 halfExtents{0.5f}; ///< box
    float radius = 0.5f;       ///< sphere and capsule
    float halfHeight = 0.0f;   ///< capsule: half the length of the straight part
    int axis = 1;              ///< capsule: 0 X, 1 Y, 2 Z (local)

    Bounds bounds() const;
    /// True when `point` lies strictly inside the shape.
    bool ContainsPoint(const Vector3& point) const;
};

/// A collider's own shape fields (centre, size, radius ...), packed for a cheap "did any of
/// them change" test: the world rebuilds a shape that neither moved nor changed them from nothing.
using ShapeFields = std::array<float, 8>;
} // namespace detail

/// Base of the shapes that take part in physics: ray casts, overlaps, triggers
/// and the rigid bodies' contacts. A disabled collider, or one on an inactive
/// object, takes no part. Non-trigger colliders on an object with a Rigidbody
/// (or below one) form that body's shape; all others stay where their
/// transforms put them. Shapes scale with the transform's world scale.
/// Shape fields (centre, size ...) are read when the world syncs: at every
/// physics step and the first query of each frame (or Physics::SyncTransforms()).
class Collider : public Component {
public:
    /// A trigger reports OnTriggerEnter/Exit instead of blocking anything.
    bool isTrigger = false;

    /// World axis-aligned bounds of the shape, from the current transform.
    Bounds bounds() const;
    /// The Rigidbody on this object or the nearest ancestor, or null.
    Rigidbody* attachedRigidbody() const;
    /// The shape in world space now.
    virtual detail::WorldShape worldShape() const = 0;
    /// The fields worldShape() reads besides the transform.
    virtual detail::ShapeFields shapeFields() const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr; ///< the world it is registered with, null when not
};

} // namespace engine
