#include "engine/physics/WorldImpl.hpp"

#include "engine/core/Time.hpp"
#include "engine/physics/CharacterController.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace detail {

namespace {

constexpr float kDefaultMargin = 0.04f;
constexpr float kPoseTolerance = 1e-5f;
/// A body's parts count as unmoved within this (metres); float noise far from
/// the origin must not rebuild a body every step.
constexpr float kRelativeTolerance = 1e-3f;

bool Near(const Vector3& a, const Vector3& b, float tolerance) {
    const Vector3 d = glm::abs(a - b);
    return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

bool SameDimensions(const WorldShape& a, const WorldShape& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case WorldShape::Kind::Box: return Near(a.halfExtents, b.halfExtents, kPoseTolerance);
    case WorldShape::Kind::Sphere: return std::abs(a.radius - b.radius) <= kPoseTolerance;
    case WorldShape::Kind::Capsule:
        return a.axis == b.axis && std::abs(a.radius - b.radius) <= kPoseTolerance &&
               std::abs(a.halfHeight - b.halfHeight) <= kPoseTolerance;
    }
    return false;
}

bool SamePose(const WorldShape& a, const WorldShape& b) {
    return Near(a.position, b.position, kPoseTolerance) && std::abs(glm::dot(a.rotation, b.rotation)) >= 1.0f - 1e-7f;
}

bool SameTransform(const btTransform& a, const btTransform& b, float tolerance = kPoseTolerance) {
    return (a.getOrigin() - b.getOrigin()).length2() <= tolerance * tolerance &&
           std::abs(a.getRotation().dot(b.getRotation())) >= 1.0f - 1e-6f;
}

/// Bullet's damping is the fraction of speed lost per second; ours is the
/// usual drag where speed falls by 1 / (1 + drag) per second.
float Damping(float drag) { return std::clamp(drag / (1.0f + std::max(drag, 0.0f)), 0.0f, 1.0f); }

} // namespace

std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s) {
    switch (s.kind) {
    case WorldShape::Kind::Box: {
        const Vector3 half = glm::max(s.halfExtents, Vector3(kMinHalfExtent));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        // The margin lies inside the box; thin boxes need a thinner one.
        box->setMargin(std::min(kDefaultMargin, 0.5f * std::min({half.x, half.y, half.z})));
        return box;
    }
    case WorldShape::Kind::Sphere:
        return std::make_unique<btSphereShape>(std::max(s.radius, kMinHalfExtent));
    case WorldShape::Kind::Capsule: {
        const float r = std::max(s.radius, kMinHalfExtent);
        const float h = 2.0f * std::max(s.halfHeight, 0.0f);
        if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        return std::make_unique<btCapsuleShape>(r, h);
    }
    }
    return nullptr;
}

ColliderKind KindOf(const Collider* c) {
    if (dynamic_cast<const CharacterController*>(c)) return ColliderKind::Controller;
    return c->isTrigger ? ColliderKind::Trigger : ColliderKind::Static;
}

} // namespace detail

using namespace detail;

// Transforms and fields to the world: colliders' shapes and places, bodies' settings and poses.

void PhysicsWorld::SyncTransforms() { impl_->Sync(true); }

void PhysicsWorld::Impl::Sync(bool force) {
    const std::uint64_t latest = Transform::LatestStamp();
    const long long frame = Time::frameCount();
    const bool fieldsCheck = force || frame != syncedFrame;
    if (!fieldsCheck && !structureDirty && latest == syncedStamp) return;
    const bool structure = structureDirty;
    structureDirty = false;

    for (auto& [id, b] : bodies) SyncBodySettings(*b);
    for (ColliderProxy* c : colliderList) SyncCollider(*c, structure, fieldsCheck);
    for (auto& [id, b] : bodies) {
        if (b->dirty) Rebuild(*b);
        SyncBodyPose(*b);
    }
    retired.clear();
    syncedStamp = Transform::LatestStamp();
    syncedFrame = frame;
}

void PhysicsWorld::Impl::SyncCollider(ColliderProxy& c, bool structure, bool fieldsCheck) {
    Transform* t = c.transform;
    const std::uint64_t stamp = t->WorldStamp();
    const bool moved = c.fresh || stamp != c.stamp;
    if (!moved && !structure && !c.needsPlace) {
        // Unmoved: only an edit of its own fields can change anything, and comparing them is
        // far cheaper than rebuilding the world shape.
        if (!fieldsCheck) return;
        if (c.collider->isTrigger == c.trigger && c.collider->shapeFields() == c.fields) return;
    }
    c.fields = c.collider->shapeFields();
    c.trigger = c.collider->isTrigger;

    const ColliderKind kind = KindOf(c.collider);
    if (moved || structure || c.needsPlace) {
        BodyProxy* attached = nullptr;
        if (kind != ColliderKind::Controller) {
            for (Transform* x = t; x && !attached; x = x->parent())
                for (const auto& component : x->gameObject()->components())
                    if (auto* rb = dynamic_cast<Rigidbody*>(component.get())) {
                        auto found = bodyOf.find(rb);
                        if (found != bodyOf.end()) {
                            attached = found->second;
                            break;
                        }
                    }
        }
        if (attached != c.attachedBody) {
            c.attachedBody = attached;
            c.needsPlace = true;
        }
    }

    const WorldShape shape = c.collider->worldShape();
    const bool kindChanged = kind != c.kind;
    const bool shapeChanged = c.fresh || !c.btShape || !SameDimensions(shape, c.shape);
    const bool poseChanged = c.fresh || !SamePose(shape, c.shape);
    BodyProxy* want = kind == ColliderKind::Static ? c.attachedBody : nullptr;

    if (c.needsPlace || kindChanged || shapeChanged || want != c.body) {
        Unplace(c);
        c.kind = kind;
        c.shape = shape;
        if (shapeChanged) {
            if (c.btShape) retired.push_back(std::move(c.btShape));
            c.btShape = MakeShape(shape);
        }
        if (want) {
            c.body = want;
            auto pos = std::lower_bound(want->members.begin(), want->members.end(), &c,
                                        [](const ColliderProxy* a, const ColliderProxy* b) { return a->id < b->id; });
            want->members.insert(pos, &c);
            want->dirty = true;
        } else {
            PlaceStandalone(c);
        }
        c.needsPlace = false;
    } else if (poseChanged) {
        c.shape = shape;
        if (c.body) {
            const Transform* bt = c.body->rb->transform();
            const btTransform relative = ToBt(bt->position(), bt->rotation()).inverse() * ToBt(shape.position, shape.rotation);
            if (!SameTransform(relative, c.relative, kRelativeTolerance)) c.body->dirty = true;
        } else if (c.inWorld) {
            WakeAround(*c.object);
            c.object->setWorldTransform(ToBt(shape.position, shape.rotation));
            world.updateSingleAabb(c.object.get());
            WakeAround(*c.object);
        }
    }
    c.stamp = stamp;
    c.fresh = false;
}

void PhysicsWorld::Impl::PlaceStandalone(ColliderProxy& c) {
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserIndex(kColliderTag);
        c.object->setUserPointer(&c);
    }
    c.object->setCollisionShape(c.btShape.get());
    const bool moving = c.kind == ColliderKind::Controller || (c.kind == ColliderKind::Trigger && c.attachedBody);
    int flags = moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.kind == ColliderKind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    // Static shapes sleep so resting bodies on them cost nothing; moving ones never do.
    c.object->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c.object->setWorldTransform(ToBt(c.shape.position, c.shape.rotation));
    world.addCollisionObject(c.object.get());
    c.inWorld = true;
    WakeAround(*c.object);
}

void PhysicsWorld::Impl::Unplace(ColliderProxy& c) {
    if (c.inWorld) {
        WakeAround(*c.object);
        world.removeCollisionObject(c.object.get());
        c.inWorld = false;
    }
    if (c.body) {
        std::erase(c.body->members, &c);
        c.body->dirty = true;
        c.body = nullptr;
    }
}

void PhysicsWorld::Impl::SyncBodySettings(BodyProxy& b) {
    const Rigidbody* rb = b.rb;
    if (rb->isKinematic != b.kinematic || rb->mass != b.mass || rb->useGravity != b.gravity ||
        rb->freezeRotation != b.freezeRotation || rb->drag != b.drag || rb->angularDrag != b.angularDrag)
        b.dirty = true;
}

void PhysicsWorld::Impl::Rebuild(BodyProxy& b) {
    btRigidBody& body = *b.body;
    const bool wasDynamic = b.inWorld && !b.kinematic;
    const btVector3 linear = body.getLinearVelocity();
    const btVector3 angular = body.getAngularVelocity();
    if (b.inWorld) {
        WakeAround(body);
        world.removeRigidBody(&body);
        b.inWorld = false;
    }

    Rigidbody* rb = b.rb;
    b.kinematic = rb->isKinematic;
    b.mass = rb->mass;
    b.gravity = rb->useGravity;
    b.freezeRotation = rb->freezeRotation;
    b.drag = rb->drag;
    b.angularDrag = rb->angularDrag;
    b.dirty = false;

    auto compound = std::make_unique<btCompoundShape>();
    const Transform* t = rb->transform();
    const btTransform pose = ToBt(t->position(), t->rotation());
    const btTransform inverse = pose.inverse();
    for (ColliderProxy* m : b.members) {
        m->relative = inverse * ToBt(m->shape.position, m->shape.rotation);
        compound->addChildShape(m->relative, m->btShape.get());
    }
    body.setCollisionShape(compound.get());
    if (b.compound) retired.push_back(std::move(b.compound));
    b.compound = std::move(compound);
    if (b.members.empty()) return;

    const float mass = std::max(rb->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!b.kinematic) b.compound->calculateLocalInertia(mass, inertia);
    body.setMassProps(b.kinematic ? 0.0f : mass, inertia);
    body.updateInertiaTensor();
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setFlags(b.gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
    body.setDamping(Damping(rb->drag), Damping(rb->angularDrag));
    body.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    if (b.kinematic) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setLinearVelocity(wasDynamic ? linear : ToBt(rb->pendingVelocity_));
        body.setAngularVelocity(wasDynamic ? angular : ToBt(rb->pendingAngularVelocity_));
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0.0f);
    }
    rb->pendingVelocity_ = Vector3(0.0f);
    rb->pendingAngularVelocity_ = Vector3(0.0f);
    world.addRigidBody(&body);
    body.setGravity(b.gravity && !b.kinematic ? world.getGravity() : btVector3(0, 0, 0));
    b.inWorld = true;
    b.stamp = t->WorldStamp();
    WakeAround(body);
}

void PhysicsWorld::Impl::SyncBodyPose(BodyProxy& b) {
    if (!b.inWorld) return;
    const Transform* t = b.rb->transform();
    const std::uint64_t stamp = t->WorldStamp();
    if (stamp == b.stamp) return;
    b.stamp = stamp;
    const btTransform pose = ToBt(t->position(), t->rotation());
    btRigidBody& body = *b.body;
    if (SameTransform(pose, body.getWorldTransform())) return;
    body.setWorldTransform(pose);
    if (!b.kinematic) {
        // Moved by code: a teleport, speed kept.
        body.setInterpolationWorldTransform(pose);
        body.activate(true);
    }
    world.updateSingleAabb(&body);
    WakeAround(body);
}

void PhysicsWorld::Impl::WakeAround(const btVector3& min, const btVector3& max) {
    const btVector3 pad(0.05f, 0.05f, 0.05f);
    for (auto& [id, b] : bodies) {
        if (!b->inWorld || b->kinematic || b->body->isActive()) continue;
        btVector3 bmin, bmax;
        b->body->getAabb(bmin, bmax);
        if (TestAabbAgainstAabb2(min - pad, max + pad, bmin, bmax)) b->body->activate(true);
    }
}

void PhysicsWorld::Impl::WakeAround(const btCollisionObject& object) {
    if (!object.getCollisionShape()) return;
    btVector3 min, max;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    WakeAround(min, max);
}

} // namespace engine
