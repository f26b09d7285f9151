#pragma once

#include "engine/physics/Collider.hpp"

namespace engine {

/// Where the last Move touched something (bit flags).
enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool Any(CollisionFlags f) { return f != CollisionFlags::None; }

/// An upright capsule moved by code (the player): Move collides and slides
/// against non-trigger colliders, climbs steps up to `stepOffset`, keeps to the
/// ground going down them and refuses slopes steeper than `slopeLimit`. It is a
/// collider too: ray casts hit it (except from inside), simulated bodies bump
/// into it and it sets off triggers. Colliders on its own object or below it
/// (a box in the player's hands), or below what it carries, never block or push
/// it. A simulated body that overlaps it (a box dropped or falling onto it) is
/// pushed aside by the simulation and never pushes it. It ignores the
/// transform's rotation and scale.
class CharacterController : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;           ///< full height including the caps
    Vector3 center{0.0f, 1.0f, 0.0f}; ///< offset from the transform's position
    float stepOffset = 0.3f;       ///< highest step climbed, metres
    float slopeLimit = 45.0f;      ///< steepest walkable ground, degrees
    float skinWidth = 0.08f;       ///< ground within this distance still counts as touching
    FIELDS(radius, height, center, stepOffset, slopeLimit, skinWidth)

    /// Moves by `motion` (world metres) at once, colliding and sliding; returns what it touched.
    CollisionFlags Move(Vector3 motion);
    /// Standing on something after the last Move.
    bool isGrounded() const { return Any(collisionFlags_ & CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return collisionFlags_; }
    /// Distance actually moved by the last Move over the frame time, metres per second.
    Vector3 velocity() const { return velocity_; }
    /// Carries `held` (null: nothing) without it being a child, as the player carries furniture
    /// floating ahead: its colliders neither stop the controller nor push it out of them.
    void Carry(Transform* held) { carried_ = held; }
    Transform* carried() const { return carried_.get(); }

    detail::WorldShape worldShape() const override;
    detail::ShapeFields shapeFields() const override;

private:
    friend class PhysicsWorld;
    CollisionFlags collisionFlags_ = CollisionFlags::None;
    Vector3 velocity_{0.0f};
    Ref<Transform> carried_;
};

} // namespace engine
