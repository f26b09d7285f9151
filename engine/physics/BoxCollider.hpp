#pragma once

#include "engine/physics/Collider.hpp"

namespace engine {

/// A box of `size` (local units) centred at `center` in the object's axes.
class BoxCollider : public Collider {
public:
    Vector3 center{0.0f};
    Vector3 size{1.0f};
    FIELDS(isTrigger, center, size)

    detail::WorldShape worldShape() const override;
    detail::ShapeFields shapeFields() const override;
};

} // namespace engine
