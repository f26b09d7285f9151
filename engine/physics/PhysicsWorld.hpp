#pragma once

#include "engine/core/Engine.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/physics/Physics.hpp"

#include <memory>

namespace engine {

class CharacterController;

namespace detail {
struct BodyProxy;
}

/// The engine's physics world (engine.GetService<PhysicsWorld>()). It steps in
/// the FixedUpdate phase by Time::fixedDeltaTime(): sync from transforms,
/// simulate, write simulated poses to their transforms, then deliver trigger
/// enter/exit. Deterministic: the same scene and inputs give the same result.
///
/// Trigger events go to the enabled components of both objects (and of the
/// attached Rigidbody's object), once when a contact starts and once when it
/// ends, including when either collider is disabled, deactivated or destroyed.
/// A pair reports only when one side has a Rigidbody or is a CharacterController.
class PhysicsWorld : public EngineService {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// One step of `seconds` (the fixed step calls it with Time::fixedDeltaTime()).
    void Step(float seconds);
    /// Brings bodies and shapes up to date with transforms and fields.
    void SyncTransforms();

    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                 QueryTriggerInteraction triggers);
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                                       QueryTriggerInteraction triggers);
    std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                                      std::uint32_t layerMask, QueryTriggerInteraction triggers);
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask,
                                         QueryTriggerInteraction triggers);

    bool queriesHitTriggers = true;
    Vector3 gravity() const;
    void SetGravity(const Vector3& gravity);

    /// Number of colliders taking part now (enabled, on active objects).
    int colliderCount() const;

    struct Impl;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class CharacterController;

    void Add(Collider* collider);
    void Remove(Collider* collider);
    void Add(Rigidbody* body);
    void Remove(Rigidbody* body);
    CollisionFlags Move(CharacterController* controller, const Vector3& motion);
    detail::BodyProxy* BodyOf(const Rigidbody* body) const;

    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    int systemId_ = 0;
};

} // namespace engine
