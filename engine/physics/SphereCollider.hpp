#pragma once

#include "engine/physics/Collider.hpp"

namespace engine {

/// A sphere; its radius scales with the largest axis of the world scale.
class SphereCollider : public Collider {
public:
    Vector3 center{0.0f};
    float radius = 0.5f;
    FIELDS(isTrigger, center, radius)

    detail::WorldShape worldShape() const override;
    detail::ShapeFields shapeFields() const override;
};

} // namespace engine
