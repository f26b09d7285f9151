/*
 * Turns collider components into world-space shapes and answers geometry questions about them. A
 * worldShape() here starts from Placed, which applies the transform to the centre offset, and then
 * scales its own dimensions; bounds() and ContainsPoint work on that result without reading the
 * transform again. shapeFields() returns the same inputs unscaled, so a caller can detect edits
 * without building the shape. Enabling a collider registers it with the running engine's
 * PhysicsWorld, and disabling it takes it out again.
 */
#include "engine/physics/Collider.hpp"

#include "engine/core/Engine.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/SphereCollider.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace detail {

namespace {
Vector3 Axis(int axis) {
    Vector3 v(0.0f);
    v[std::clamp(axis, 0, 2)] = 1.0f;
    return v;
}
} // namespace

Bounds WorldShape::bounds() const {
    Bounds b;
    b.center = position;
    switch (kind) {
    case Kind::Box: {
        const glm::mat3 r = glm::mat3_cast(rotation);
        // Each world extent sums the half sizes weighted by how far each local axis leans along
        // it: half extents (2, 1, 1) turned 90 degrees about Z give (1, 2, 1).
        for (int i = 0; i < 3; ++i)
            b.extents[i] = std::abs(r[0][i]) * halfExtents.x + std::abs(r[1][i]) * halfExtents.y +
                           std::abs(r[2][i]) * halfExtents.z;
        break;
    }
    case Kind::Sphere:
        b.extents = Vector3(radius);
        break;
    case Kind::Capsule:
        b.extents = glm::abs(rotation * Axis(axis)) * halfHeight + Vector3(radius);
        break;
    }
    return b;
}

bool WorldShape::ContainsPoint(const Vector3& point) const {
    const Vector3 local = glm::inverse(rotation) * (point - position);
    switch (kind) {
    case Kind::Box:
        return std::abs(local.x) < halfExtents.x && std::abs(local.y) < halfExtents.y &&
               std::abs(local.z) < halfExtents.z;
    case Kind::Sphere:
        return glm::dot(local, local) < radius * radius;
    case Kind::Capsule: {
        const int a = std::clamp(axis, 0, 2);
        Vector3 nearest(0.0f);
        // The nearest point on the core segment; clamping to the straight part makes points beyond
        // its ends measure against a cap.
        nearest[a] = std::clamp(local[a], -halfHeight, halfHeight);
        const Vector3 d = local - nearest;
        return glm::dot(d, d) < radius * radius;
    }
    }
    return false;
}

} // namespace detail

namespace {

Vector3 AbsScale(const Transform* t) { return glm::abs(t->lossyScale()); }

detail::WorldShape Placed(const Transform* t, const Vector3& center) {
    detail::WorldShape s;
    s.rotation = t->rotation();
    // The offset takes the signed scale, so a mirrored object mirrors its centre too, while sizes
    // go through AbsScale and stay positive.
    s.position = t->position() + s.rotation * (center * t->lossyScale());
    return s;
}

} // namespace

Bounds Collider::bounds() const { return worldShape().bounds(); }

Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

void Collider::OnEnable() {
    // PhysicsWorld sets world_ in Add and clears it in Remove, so a second enable does not
    // register twice.
    if (world_) return;
    if (Engine* engine = Engine::Current()) engine->GetService<PhysicsWorld>().Add(this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(this);
}

detail::WorldShape BoxCollider::worldShape() const {
    const Vector3 scale = AbsScale(transform());
    detail::WorldShape s = Placed(transform(), center);
    s.kind = detail::WorldShape::Kind::Box;
    s.halfExtents = glm::abs(size) * scale * 0.5f;
    return s;
}

detail::ShapeFields BoxCollider::shapeFields() const { return {center.x, center.y, center.z, size.x, size.y, size.z}; }

detail::ShapeFields SphereCollider::shapeFields() const { return {center.x, center.y, center.z, radius}; }

detail::ShapeFields CapsuleCollider::shapeFields() const {
    return {center.x, center.y, center.z, radius, height, static_cast<float>(direction)};
}

detail::WorldShape SphereCollider::worldShape() const {
    const Vector3 scale = AbsScale(transform());
    detail::WorldShape s = Placed(transform(), center);
    s.kind = detail::WorldShape::Kind::Sphere;
    // A sphere stays a sphere under uneven scale, so the largest axis wins: scale (1, 3, 2)
    // triples the radius.
    s.radius = std::abs(radius) * std::max({scale.x, scale.y, scale.z});
    return s;
}

detail::WorldShape CapsuleCollider::worldShape() const {
    const Vector3 scale = AbsScale(transform());
    detail::WorldShape s = Placed(transform(), center);
    s.kind = detail::WorldShape::Kind::Capsule;
    s.axis = std::clamp(direction, 0, 2);
    const int a = s.axis;
    const float across = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
    s.radius = std::abs(radius) * across;
    // The height includes the caps, so it cannot go below the diameter: radius 0.5 with height 2
    // gives halfHeight 0.5, with height 0.6 it gives 0, a plain sphere.
    const float length = std::max(std::abs(height) * scale[a], 2.0f * s.radius);
    s.halfHeight = length * 0.5f - s.radius;
    return s;
}

} // namespace engine
