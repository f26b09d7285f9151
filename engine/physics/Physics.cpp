/*
 * Forwards the static physics queries and settings to the PhysicsWorld service of the running
 * engine. The world is looked up anew on each call and nothing is cached here, so the calls follow
 * whichever engine is current. Without an engine, queries find nothing, getters return the
 * defaults and setters do nothing. The Raycast overloads all end in the one that takes a Ray and a
 * RaycastHit.
 */
#include "engine/physics/Physics.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace engine {

namespace {
PhysicsWorld* World() {
    Engine* engine = Engine::Current();
    return engine ? &engine->GetService<PhysicsWorld>() : nullptr;
}
} // namespace

// Null when the hit is empty, so a default RaycastHit can be asked without a check.
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    PhysicsWorld* world = World();
    // On a miss `hit` keeps whatever the caller had in it, because the world writes it only when
    // it returns true.
    return world && world->Raycast(ray, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    RaycastHit ignored;
    // The search is still for the nearest hit; only its details are dropped, so this costs as much
    // as the full query.
    return Raycast(ray, ignored, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                                            QueryTriggerInteraction triggers) {
    PhysicsWorld* world = World();
    return world ? world->RaycastAll(ray, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, std::uint32_t layerMask,
                                           QueryTriggerInteraction triggers) {
    PhysicsWorld* world = World();
    return world ? world->OverlapBox(center, halfExtents, orientation, layerMask, triggers) : std::vector<Collider*>{};
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
    PhysicsWorld* world = World();
    return world ? world->OverlapSphere(center, radius, layerMask, triggers) : std::vector<Collider*>{};
}

bool Physics::queriesHitTriggers() {
    PhysicsWorld* world = World();
    // With no engine this reports true, the documented default.
    return !world || world->queriesHitTriggers;
}

void Physics::SetQueriesHitTriggers(bool hit) {
    // Without an engine the setting is dropped, not remembered for an engine started later.
    if (PhysicsWorld* world = World()) world->queriesHitTriggers = hit;
}

Vector3 Physics::gravity() {
    PhysicsWorld* world = World();
    return world ? world->gravity() : Vector3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(const Vector3& gravity) {
    if (PhysicsWorld* world = World()) world->SetGravity(gravity);
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* world = World()) world->SyncTransforms();
}

} // namespace engine
