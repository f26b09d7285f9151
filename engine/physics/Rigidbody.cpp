/*
 * Enables, disables and drives one body through the physics world's proxy for it. Each call looks
 * that proxy up afresh; velocity reads and writes go to the Bullet body only when the proxy is in
 * the world and not dirty, and otherwise to the pending fields, so a velocity set early reads back
 * unchanged.
 */
#include "engine/physics/Rigidbody.hpp"

#include "engine/physics/WorldImpl.hpp"

#include <algorithm>

namespace engine {

void Rigidbody::OnEnable() {
    if (world_) return;
    if (Engine* engine = Engine::Current()) engine->GetService<PhysicsWorld>().Add(this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Remove(this);
}

Vector3 Rigidbody::velocity() const {
    detail::BodyProxy* b = world_ ? world_->BodyOf(this) : nullptr;
    if (!b || !b->inWorld || b->dirty) return pendingVelocity_;
    return detail::FromBt(b->body->getLinearVelocity());
}

void Rigidbody::SetVelocity(const Vector3& v) {
    detail::BodyProxy* b = world_ ? world_->BodyOf(this) : nullptr;
    if (!b || !b->inWorld || b->dirty) {
        pendingVelocity_ = v;
        return;
    }
    // A kinematic body drops the new velocity here, but the pending branch above stores it
    // whatever the kind.
    if (b->kinematic) return;
    b->body->setLinearVelocity(detail::ToBt(v));
    b->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    detail::BodyProxy* b = world_ ? world_->BodyOf(this) : nullptr;
    if (!b || !b->inWorld || b->dirty) return pendingAngularVelocity_;
    return detail::FromBt(b->body->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(const Vector3& v) {
    detail::BodyProxy* b = world_ ? world_->BodyOf(this) : nullptr;
    if (!b || !b->inWorld || b->dirty) {
        pendingAngularVelocity_ = v;
        return;
    }
    if (b->kinematic) return;
    b->body->setAngularVelocity(detail::ToBt(v));
    b->body->activate(true);
}

void Rigidbody::AddImpulse(const Vector3& impulse) {
    // Tests the requested flag, not the applied one, so impulses stop as soon as the field is
    // switched.
    if (isKinematic) return;
    // Impulse 10 on mass 2 adds 5 to the velocity; the floor avoids dividing by a zero mass.
    SetVelocity(velocity() + impulse / std::max(mass, 1e-4f));
}

bool Rigidbody::IsSleeping() const {
    detail::BodyProxy* b = world_ ? world_->BodyOf(this) : nullptr;
    return b && b->inWorld && !b->kinematic && b->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    detail::BodyProxy* b = world_ ? world_->BodyOf(this) : nullptr;
    if (b && b->inWorld && !b->kinematic) b->body->activate(true);
}

} // namespace engine
