#pragma once

#include "engine/core/GameObject.hpp"

namespace engine {

class PhysicsWorld;

namespace detail {
struct BodyProxy;
}

/// Puts its object under physics. A simulated body moves by gravity and
/// contacts and writes its pose to the transform after every step; a kinematic
/// body follows its transform and pushes simulated bodies. `isKinematic` may be
/// switched at any time (it takes effect at the next step). The body's shape is
/// made of the enabled non-trigger colliders on its object and below it.
class Rigidbody : public Component {
public:
    float mass = 1.0f;          ///< kilograms
    float drag = 0.0f;          ///< linear damping, per second
    float angularDrag = 0.05f;  ///< angular damping, per second
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false; ///< no turning from contacts
    FIELDS(mass, drag, angularDrag, useGravity, isKinematic, freezeRotation)

    /// Metres per second.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    /// Radians per second about each world axis.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& velocity);
    /// Adds an impulse (newton seconds) at the centre of mass; ignored by kinematic bodies.
    void AddImpulse(const Vector3& impulse);
    /// True while the simulated body rests and is skipped by the solver.
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    Vector3 pendingVelocity_{0.0f};
    Vector3 pendingAngularVelocity_{0.0f};
};

} // namespace engine
