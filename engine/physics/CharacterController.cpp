#include "engine/physics/CharacterController.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/WorldImpl.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace detail;

namespace {

/// Gap kept between the capsule and what it touches, so the next sweep starts free.
constexpr float kContactOffset = 0.01f;
constexpr int kSlideIterations = 4;
constexpr int kRecoveryIterations = 4;

bool Owned(const Transform* t, const Transform* owner) { return t->IsChildOf(owner); }

/// Solid colliders that can stop the controller: not triggers, not itself, not carried by it.
bool Blocks(const ColliderProxy& c, const CharacterController* self) {
    const Transform* carried = self->carried();
    return c.kind != ColliderKind::Trigger && c.collider != self && !Owned(c.collider->transform(), self->transform()) &&
           !(carried && Owned(c.collider->transform(), carried));
}

// A coarse test before the shapes are compared; the result callbacks repeat it for the exact
// collider that was hit.
bool ObjectMayBlock(const btCollisionObject* object, const CharacterController* self) {
    const ObjectInfo info = InfoOf(object);
    if (info.collider) return Blocks(*info.collider, self);
    return info.body != nullptr; // parts of a body are checked one by one
}

struct SweepQuery : btCollisionWorld::ClosestConvexResultCallback {
    const CharacterController* self;
    btVector3 direction;

    SweepQuery(const btVector3& from, const btVector3& to, const CharacterController* s)
        : ClosestConvexResultCallback(from, to), self(s), direction((to - from).normalized()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectMayBlock(static_cast<const btCollisionObject*>(proxy->m_clientObject), self);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderProxy* c = ResolveCollider(r.m_hitCollisionObject, index);
        // Returning the current closest fraction leaves the sweep's range as it was, so colliders
        // behind an ignored one can still be found.
        if (!c || !Blocks(*c, self)) return m_closestHitFraction;
        const btVector3 normal = normalInWorldSpace
                                     ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces we move along or away from never stop us (sliding starts touching them).
        if (normal.dot(direction) >= -1e-4f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

struct PenetrationQuery : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    const CharacterController* self;
    btVector3 push{0, 0, 0};
    btScalar deepest = 0;

    PenetrationQuery(const btCollisionObject* p, const CharacterController* s) : probe(p), self(s) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectMayBlock(static_cast<const btCollisionObject*>(proxy->m_clientObject), self);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        const bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        // A simulated body that overlaps the capsule (a dropped box, one falling on the player) is
        // pushed out by the simulation; it never pushes the controller, through a wall least of all.
        if (InfoOf(other).dynamic) return 0;
        const ColliderProxy* c = ResolveCollider(other, probeFirst ? index1 : index0);
        if (!c || !Blocks(*c, self)) return 0;
        const btScalar depth = -point.getDistance();
        if (depth <= deepest) return 0;
        deepest = depth;
        // The normal points from the second object to the first.
        push = (probeFirst ? point.m_normalWorldOnB : -point.m_normalWorldOnB) * depth;
        return 0;
    }
};

struct Hit {
    bool hit = false;
    float distance = 0.0f;
    Vector3 normal{0.0f, 1.0f, 0.0f};
};

struct Mover {
    btDiscreteDynamicsWorld& world;
    const CharacterController* self;
    btCapsuleShape& shape;

    // Moves the capsule from one centre to another without rotation and reports the first blocking
    // hit. The distance is in metres: a hit fraction of 0.25 on a 2 m sweep gives 0.5.
    Hit Sweep(const Vector3& from, const Vector3& to) const {
        Hit result;
        const float length = glm::length(to - from);
        // A zero-length sweep has no direction to normalise in SweepQuery, so it counts as free.
        if (length < 1e-6f) return result;
        const btTransform a(btQuaternion::getIdentity(), ToBt(from));
        const btTransform b(btQuaternion::getIdentity(), ToBt(to));
        SweepQuery query(ToBt(from), ToBt(to), self);
        world.convexSweepTest(&shape, a, b, query, 0.0f);
        if (!query.hasHit()) return result;
        result.hit = true;
        result.distance = query.m_closestHitFraction * length;
        const float n = query.m_hitNormalWorld.length();
        result.normal = n > 0.0f ? FromBt(query.m_hitNormalWorld / n) : Vector3(0.0f, 1.0f, 0.0f);
        return result;
    }

    // Resolves the deepest overlap in each pass and tests again, because leaving one collider can
    // push the capsule into another. It stops early once nothing overlaps by more than 0.1 mm.
    Vector3 Recover(Vector3 position) const {
        for (int i = 0; i < kRecoveryIterations; ++i) {
            btCollisionObject probe;
            probe.setCollisionShape(&shape);
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
            PenetrationQuery query(&probe, self);
            world.contactTest(&probe, query);
            if (query.deepest <= 1e-4f) break;
            // The push is as long as the overlap is deep, so a depth of 0.03 moves the capsule
            // 0.04 and leaves the contact gap.
            position += FromBt(query.push) + glm::normalize(FromBt(query.push)) * kContactOffset;
        }
        return position;
    }
};

} // namespace

detail::WorldShape CharacterController::worldShape() const {
    detail::WorldShape s;
    s.kind = detail::WorldShape::Kind::Capsule;
    // The centre is added as a world offset, so the object's rotation and scale do not affect the
    // capsule; Move subtracts it again when it places the object.
    s.position = transform()->position() + center;
    s.radius = std::max(radius, 0.01f);
    // Half the straight part between the caps: height 2 and radius 0.5 give 0.5. A height below
    // twice the radius gives 0, which is a sphere.
    s.halfHeight = std::max(0.0f, height * 0.5f - s.radius);
    s.axis = 1;
    return s;
}

detail::ShapeFields CharacterController::shapeFields() const { return {center.x, center.y, center.z, radius, height}; }

CollisionFlags CharacterController::Move(Vector3 motion) {
    if (!world_) {
        Log::Warning("CharacterController.Move on '" + name() + "' ignored: the controller is disabled or its object inactive.");
        return CollisionFlags::None;
    }
    return world_->Move(this, motion);
}

CollisionFlags PhysicsWorld::Move(CharacterController* cc, const Vector3& motion) {
    Impl& m = *impl_;
    m.Sync(false);

    const WorldShape capsule = cc->worldShape();
    // Bullet's capsule height leaves out the caps, hence twice halfHeight and not the full height.
    btCapsuleShape shape(capsule.radius, 2.0f * capsule.halfHeight);
    const Mover mover{m.world, cc, shape};

    const Vector3 start = capsule.position;
    const Vector3 from = mover.Recover(start);
    const Vector3 horizontal(motion.x, 0.0f, motion.z);
    const float up = std::max(motion.y, 0.0f);
    const float down = std::max(-motion.y, 0.0f);
    const bool wasGrounded = cc->isGrounded();
    // Smallest upward part of a normal that counts as walkable: a 45 degree limit gives about
    // 0.707, so a 60 degree slope (0.5) is too steep.
    const float minGroundY = std::cos(glm::radians(std::clamp(cc->slopeLimit, 0.0f, 90.0f)));
    const float stepOffset = std::max(cc->stepOffset, 0.0f);

    struct Result {
        Vector3 position;
        CollisionFlags flags = CollisionFlags::None;
        bool steepGround = false;
    };

    // Tries the whole motion from the recovered position and returns the outcome without touching
    // the controller, so it can be run again with other settings.
    auto attempt = [&](float lift, bool climbSlopes) {
        Result r{from};
        Vector3& p = r.position;

        // Up: the jump, plus a lift over steps when walking.
        float stepLift = glm::length(horizontal) > 1e-6f ? lift : 0.0f;
        const float rise = stepLift + up;
        if (rise > 0.0f) {
            const Hit hit = mover.Sweep(p, p + Vector3(0.0f, rise, 0.0f));
            float moved = rise;
            if (hit.hit) {
                moved = std::max(0.0f, hit.distance - kContactOffset);
                // A ceiling that only cuts the step lift short is not reported, since the caller
                // asked for no upward motion.
                if (up > 0.0f) r.flags |= CollisionFlags::Above;
            }
            p.y += moved;
            // Keeps the lift really gained, as the drop below must undo no more than that: a 0.3
            // lift stopped after 0.1 leaves 0.1.
            stepLift = std::min(stepLift, moved);
        }

        // Side: slide along what stops us.
        Vector3 remaining = horizontal;
        for (int i = 0; i < kSlideIterations && glm::length(remaining) > 1e-6f; ++i) {
            const Hit hit = mover.Sweep(p, p + remaining);
            if (!hit.hit) {
                p += remaining;
                break;
            }
            const float length = glm::length(remaining);
            const Vector3 dir = remaining / length;
            const float travel = std::max(0.0f, hit.distance - kContactOffset);
            p += dir * travel;
            Vector3 n = hit.normal;
            // On a walkable slope the normal keeps its upward part, so the slide below also
            // carries the capsule uphill.
            if (!climbSlopes || n.y < minGroundY) {
                // A wall: slide sideways only, never up it.
                n.y = 0.0f;
                // A nearly vertical normal has no sideways direction to slide along, and
                // normalising it would divide by almost zero.
                if (glm::length(n) < 1e-4f) break;
                n = glm::normalize(n);
                r.flags |= CollisionFlags::Sides;
            }
            Vector3 rest = dir * (length - travel);
            // Removes the part that runs into the surface. With (0.6, 0, 0) left and a normal of
            // (-0.707, 0, 0.707), the dot product is -0.424 and (0.3, 0, 0.3) remains.
            rest -= n * glm::dot(rest, n);
            remaining = rest;
        }

        // Down: undo the lift, fall, and keep to the ground when walking down steps.
        const float planned = stepLift + down;
        // Reaches further down only if the last move ended grounded and this one does not rise;
        // otherwise a jump would be pulled back to the floor.
        const float stick = wasGrounded && motion.y <= 0.0f ? stepOffset : 0.0f;
        const float probe = planned + stick + std::max(cc->skinWidth, kContactOffset);
        const Hit ground = mover.Sweep(p, p - Vector3(0.0f, probe, 0.0f));
        if (ground.hit) {
            // Settle at the contact gap, also when we started closer than it.
            if (ground.distance <= planned + stick + kContactOffset)
                p.y -= ground.distance - kContactOffset;
            else
                p.y -= planned;
            r.flags |= CollisionFlags::Below;
            r.steepGround = ground.normal.y < minGroundY;
        } else {
            p.y -= planned;
        }
        return r;
    };

    Result result = attempt(stepOffset, true);
    // Height gained beyond the requested rise. With a stepOffset of 0.3, a 0.2 step is climbed by
    // rising 0.3 and dropping 0.1, which leaves 0.2 and is accepted.
    const float climbed = result.position.y - from.y - up;
    if (glm::length(horizontal) > 1e-6f &&
        (climbed > stepOffset + kContactOffset || (result.steepGround && climbed > 1e-3f))) {
        // Too high a step or too steep a slope: walk on the level against it instead.
        result = attempt(0.0f, false);
    }

    Transform* t = cc->transform();
    t->SetPosition(result.position - cc->center);
    const float dt = Time::deltaTime();
    // Measured from the position before recovery, so being pushed out of an overlap counts as
    // velocity; a zero time step gives zero instead of a division by it.
    cc->velocity_ = dt > 0.0f ? (result.position - start) / dt : Vector3(0.0f);
    cc->collisionFlags_ = result.flags;
    return result.flags;
}

} // namespace engine
