#pragma once

#include "engine/physics/Collider.hpp"

namespace engine {

/// A capsule along a local axis (`direction` 0 X, 1 Y, 2 Z); `height` is the
/// full length including both caps (never less than twice the radius).
class CapsuleCollider : public Collider {
public:
    Vector3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    FIELDS(isTrigger, center, radius, height, direction)

    detail::WorldShape worldShape() const override;
    detail::ShapeFields shapeFields() const override;
};

} // namespace engine
