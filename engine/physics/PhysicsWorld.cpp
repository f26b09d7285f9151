/*
 * Keeps a Bullet world in step with the engine's colliders and rigid bodies, simulates it and
 * reports the results. Components are mirrored by proxies: solid colliders under a registered
 * Rigidbody become children of its compound shape, while triggers, controllers and the other
 * solids get collision objects of their own. Registration mostly just records the proxy; Sync
 * later places shapes, rebuilds dirty bodies and pushes moved transforms. A step runs Sync, the
 * simulation, WriteBack and UpdateTriggers in that order, and queries run Sync first so that they
 * see current transforms.
 */
#include "engine/physics/WorldImpl.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/CharacterController.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace detail {

// Reads the user index to learn which proxy type the user pointer holds. A standalone collider
// yields its collider and the body it is attached to, a rigid body only its body, since its
// members are told apart by child index. A controller counts as having a body, so it can set off
// triggers.
ObjectInfo InfoOf(const btCollisionObject* object) {
    ObjectInfo info;
    if (!object) return info;
    if (object->getUserIndex() == kColliderTag) {
        auto* c = static_cast<ColliderProxy*>(object->getUserPointer());
        info.collider = c;
        info.body = c->attachedBody;
        info.trigger = c->kind == ColliderKind::Trigger;
        info.hasBody = c->attachedBody != nullptr || c->kind == ColliderKind::Controller;
    } else if (object->getUserIndex() == kBodyTag) {
        auto* b = static_cast<BodyProxy*>(object->getUserPointer());
        info.body = b;
        info.hasBody = true;
        info.dynamic = !b->kinematic;
    }
    return info;
}

ColliderProxy* ResolveCollider(const btCollisionObject* object, int index) {
    if (!object) return nullptr;
    if (object->getUserIndex() == kColliderTag) return static_cast<ColliderProxy*>(object->getUserPointer());
    if (object->getUserIndex() == kBodyTag) {
        auto* b = static_cast<BodyProxy*>(object->getUserPointer());
        // Child shapes are added in the order of `members`, so the child index Bullet reports is
        // also the index into that list.
        if (index >= 0 && index < static_cast<int>(b->members.size())) return b->members[static_cast<std::size_t>(index)];
        // Without a usable index the collider is still certain when the body has just one.
        if (b->members.size() == 1) return b->members.front();
    }
    return nullptr;
}

// Decides whether Bullet may form a pair at all. Parts and triggers of one body ignore each other,
// a trigger pairs only when one side has a body or is a controller, and other pairs need a dynamic
// body. Two static colliders, or a kinematic body and a wall, therefore cost no contact work.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    const ObjectInfo ia = InfoOf(static_cast<const btCollisionObject*>(a->m_clientObject));
    const ObjectInfo ib = InfoOf(static_cast<const btCollisionObject*>(b->m_clientObject));
    if (ia.body && ia.body == ib.body) return false;
    if (ia.trigger || ib.trigger) return ia.hasBody || ib.hasBody;
    return ia.dynamic || ib.dynamic;
}

namespace {

// Smallest half size or radius given to Bullet, so a shape scaled to zero still has some volume.
constexpr float kMinHalfExtent = 1e-4f;
constexpr float kDefaultMargin = 0.04f;
constexpr float kPoseTolerance = 1e-5f;
/// A body's parts count as unmoved within this (metres); float noise far from
/// the origin must not rebuild a body every step.
constexpr float kRelativeTolerance = 1e-3f;
/// Overlaps shallower than this count as touching, not overlapping (metres).
constexpr float kTouchTolerance = 1e-4f;
/// Rays longer than this are cut to it (metres); Bullet needs a finite end.
constexpr float kLongestRay = 1e5f;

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
        // Bullet's capsule height leaves out the caps: halfHeight 0.5 with radius 0.5 is passed as
        // height 1 and stands 2 tall.
        const float h = 2.0f * std::max(s.halfHeight, 0.0f);
        if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        return std::make_unique<btCapsuleShape>(r, h);
    }
    }
    return nullptr;
}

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
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    return Near(a.position, b.position, kPoseTolerance) && std::abs(glm::dot(a.rotation, b.rotation)) >= 1.0f - 1e-7f;
}

bool SameTransform(const btTransform& a, const btTransform& b, float tolerance = kPoseTolerance) {
    // The dot product is the cosine of half the angle between the rotations, so this bound lets
    // about 0.16 degrees pass as equal.
    return (a.getOrigin() - b.getOrigin()).length2() <= tolerance * tolerance &&
           std::abs(a.getRotation().dot(b.getRotation())) >= 1.0f - 1e-6f;
}

// The controller test comes first, so isTrigger has no effect on a controller. Static stands for
// solid colliders in general, including those that end up as parts of a moving body.
ColliderKind KindOf(const Collider* c) {
    if (dynamic_cast<const CharacterController*>(c)) return ColliderKind::Controller;
    return c->isTrigger ? ColliderKind::Trigger : ColliderKind::Static;
}

/// Bullet's damping is the fraction of speed lost per second; ours is the
/// usual drag where speed falls by 1 / (1 + drag) per second.
float Damping(float drag) { return std::clamp(drag / (1.0f + std::max(drag, 0.0f)), 0.0f, 1.0f); }

} // namespace

} // namespace detail

using namespace detail;

// --- Impl: lifetime ---------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Only moved objects get new bounds; we refresh static ones ourselves.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    // Objects leave the Bullet world while they and their shapes still exist, because the world
    // holds plain pointers to them.
    for (auto& [id, b] : bodies)
        if (b->inWorld) world.removeRigidBody(b->body.get());
    for (auto& [id, c] : colliders)
        if (c->inWorld) world.removeCollisionObject(c->object.get());
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    // The callback captures this world, so the destructor has to unregister it from the engine.
    systemId_ = engine_.AddSystem(FramePhase::FixedUpdate, [this] { Step(Time::fixedDeltaTime()); });
}

PhysicsWorld::~PhysicsWorld() { engine_.RemoveSystem(systemId_); }

// --- Registration -----------------------------------------------------------------------

void PhysicsWorld::Add(Collider* collider) {
    // Only records the collider. It gets its shape and its place at the next Sync, by which time a
    // Rigidbody added together with it can be found as well.
    if (impl_->colliderOf.count(collider)) return;
    auto proxy = std::make_unique<ColliderProxy>();
    proxy->collider = collider;
    proxy->id = impl_->nextId++;
    proxy->kind = KindOf(collider);
    proxy->transform = collider->transform();
    impl_->colliderOf[collider] = proxy.get();
    impl_->colliderList.push_back(proxy.get()); // ids only grow: the list stays in id order
    impl_->colliders.emplace(proxy->id, std::move(proxy));
    collider->world_ = this;
    impl_->structureDirty = true;
}

void PhysicsWorld::Remove(Collider* collider) {
    auto it = impl_->colliderOf.find(collider);
    // Cleared before the lookup, so the collider can register again even if this world does not
    // know it.
    collider->world_ = nullptr;
    if (it == impl_->colliderOf.end()) return;
    ColliderProxy* c = it->second;
    const std::uint64_t id = c->id;

    // Contacts it was part of end now, after it has left the world.
    std::vector<std::pair<Collider*, Collider*>> ended;
    for (auto p = impl_->triggerPairs.begin(); p != impl_->triggerPairs.end();) {
        if (p->first.first == id || p->first.second == id) {
            ended.push_back(p->second);
            p = impl_->triggerPairs.erase(p);
        } else {
            ++p;
        }
    }

    BodyProxy* body = c->body;
    impl_->Unplace(*c);
    // The body's compound still points at this collider's shape, so it is rebuilt from the
    // remaining members now instead of at the next Sync; the shape is freed with the proxy below.
    if (body) impl_->Rebuild(*body);
    impl_->colliderOf.erase(it);
    auto& list = impl_->colliderList;
    // The list is sorted by id, so a binary search finds the entry.
    list.erase(std::lower_bound(list.begin(), list.end(), id, [](const ColliderProxy* p, std::uint64_t v) { return p->id < v; }));
    impl_->colliders.erase(id);
    impl_->retired.clear();

    for (const auto& [a, b] : ended) {
        // One side is the collider going away; the other may have gone in a callback.
        if (a != collider && !impl_->colliderOf.count(a)) continue;
        if (b != collider && !impl_->colliderOf.count(b)) continue;
        impl_->DeliverTrigger(a, b, false);
        impl_->DeliverTrigger(b, a, false);
    }
}

void PhysicsWorld::Add(Rigidbody* rb) {
    if (impl_->bodyOf.count(rb)) return;
    auto proxy = std::make_unique<BodyProxy>();
    proxy->rb = rb;
    proxy->id = impl_->nextId++;
    // An empty shell with no mass or shape, not yet in the Bullet world; Rebuild fills it in and
    // adds it once it has colliders.
    proxy->body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, nullptr));
    proxy->body->setUserIndex(kBodyTag);
    proxy->body->setUserPointer(proxy.get());
    proxy->kinematic = rb->isKinematic;
    impl_->bodyOf[rb] = proxy.get();
    impl_->bodies.emplace(proxy->id, std::move(proxy));
    rb->world_ = this;
    impl_->structureDirty = true;
}

void PhysicsWorld::Remove(Rigidbody* rb) {
    auto it = impl_->bodyOf.find(rb);
    rb->world_ = nullptr;
    if (it == impl_->bodyOf.end()) return;
    BodyProxy* b = it->second;
    if (b->inWorld) {
        impl_->world.removeRigidBody(b->body.get());
        // Cleared before WakeAround, which skips bodies that are not in the world and so leaves
        // this one alone while waking its neighbours.
        b->inWorld = false;
        impl_->WakeAround(*b->body);
    }
    for (auto& [id, c] : impl_->colliders) {
        // Solid parts refer to the body through both pointers, triggers through attachedBody only.
        // Both are cleared before the proxy is destroyed, and needsPlace makes the next Sync put
        // the collider on its own or into a body further up.
        if (c->body == b || c->attachedBody == b) {
            c->body = nullptr;
            c->attachedBody = nullptr;
            c->needsPlace = true;
        }
    }
    impl_->bodyOf.erase(it);
    impl_->bodies.erase(b->id);
    impl_->structureDirty = true;
}

BodyProxy* PhysicsWorld::BodyOf(const Rigidbody* body) const {
    auto it = impl_->bodyOf.find(body);
    return it == impl_->bodyOf.end() ? nullptr : it->second;
}

int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }

Vector3 PhysicsWorld::gravity() const { return FromBt(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(const Vector3& g) {
    impl_->world.setGravity(ToBt(g));
    for (auto& [id, b] : impl_->bodies) {
        if (!b->inWorld || b->kinematic) continue;
        // Set on every dynamic body here, because Bullet passes a new world gravity only to bodies
        // that are awake. Waking them lets a resting body react to the change.
        b->body->setGravity(b->gravity ? ToBt(g) : btVector3(0, 0, 0));
        b->body->activate(true);
    }
}

bool PhysicsWorld::Impl::Registered(const Collider* c, std::uint64_t id) const {
    auto it = colliderOf.find(c);
    // The id is compared as well as the address, since a new collider may be allocated where a
    // destroyed one used to be.
    return it != colliderOf.end() && it->second->id == id;
}

// --- Sync -------------------------------------------------------------------------------

void PhysicsWorld::SyncTransforms() { impl_->Sync(true); }

// Brings the Bullet world up to date with the components. Without `force` it returns at once if
// the frame, the registrations and the latest transform stamp are all unchanged, so repeated
// queries in one frame are cheap. Field edits made after the frame's first sync therefore wait for
// the next frame or a forced sync, unless a transform or registration change brings the collider
// up for a full look.
void PhysicsWorld::Impl::Sync(bool force) {
    const std::uint64_t latest = Transform::LatestStamp();
    const long long frame = Time::frameCount();
    const bool fieldsCheck = force || frame != syncedFrame;
    if (!fieldsCheck && !structureDirty && latest == syncedStamp) return;
    const bool structure = structureDirty;
    structureDirty = false;

    // Settings, then colliders, then bodies: the first two passes mark bodies dirty, and the last
    // rebuilds each dirty body once however many of its parts changed.
    for (auto& [id, b] : bodies) SyncBodySettings(*b);
    for (ColliderProxy* c : colliderList) SyncCollider(*c, structure, fieldsCheck);
    for (auto& [id, b] : bodies) {
        if (b->dirty) Rebuild(*b);
        SyncBodyPose(*b);
    }
    // Replaced shapes live until here because a body's old compound keeps pointing at them until
    // Rebuild has swapped it.
    retired.clear();
    syncedStamp = Transform::LatestStamp();
    syncedFrame = frame;
}

void PhysicsWorld::Impl::SyncCollider(ColliderProxy& c, bool structure, bool fieldsCheck) {
    Transform* t = c.transform;
    const std::uint64_t stamp = t->WorldStamp();
    const bool moved = c.fresh || stamp != c.stamp;
    // A structure change forces the full path even for unmoved colliders, because a Rigidbody
    // added to or removed from an ancestor changes where they belong.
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
            // Walks up from the collider's own object and takes the nearest registered Rigidbody;
            // one not registered with this world is passed over and the search goes on upwards.
            // Controllers skip this, so they never become part of a body.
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
            // A trigger stays a separate object even when its body changes, but its flags and
            // allowed pairs depend on that body, so it is taken out and placed again.
            c.needsPlace = true;
        }
    }

    const WorldShape shape = c.collider->worldShape();
    const bool kindChanged = kind != c.kind;
    const bool shapeChanged = c.fresh || !c.btShape || !SameDimensions(shape, c.shape);
    // Compared with the last accepted shape, not with the last sync, so a slow drift adds up until
    // it passes the tolerance instead of being ignored forever.
    const bool poseChanged = c.fresh || !SamePose(shape, c.shape);
    // Only solid colliders merge into a body; a trigger keeps its own object and follows its
    // transform.
    BodyProxy* want = kind == ColliderKind::Static ? c.attachedBody : nullptr;

    if (c.needsPlace || kindChanged || shapeChanged || want != c.body) {
        Unplace(c);
        c.kind = kind;
        c.shape = shape;
        if (shapeChanged) {
            // Kept in `retired` instead of freed, because the old compound or collision object
            // still refers to it.
            if (c.btShape) retired.push_back(std::move(c.btShape));
            c.btShape = MakeShape(shape);
        }
        if (want) {
            c.body = want;
            // Members stay sorted by id, so the order of child shapes depends on registration and
            // not on the order of edits.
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
            // When the whole body moves, its parts keep their poses relative to it and nothing is
            // rebuilt; only a part shifted against its body marks it dirty. The stored shape is
            // refreshed either way, since ray casts test their origin against it.
            if (!SameTransform(relative, c.relative, kRelativeTolerance)) c.body->dirty = true;
        } else if (c.inWorld) {
            // Woken at the old place and again at the new one: a body asleep on a floor that moves
            // away must start to fall, and one the floor moves into must be pushed out.
            WakeAround(*c.object);
            c.object->setWorldTransform(ToBt(shape.position, shape.rotation));
            // Sleeping objects do not get their bounds refreshed by Bullet, so a moved static
            // collider would stay in the broadphase at its old place without this.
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
    // Controllers and triggers carried by a body are kinematic; other standalone colliders are
    // static.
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
        // Runs while the object still has its shape and pose, which give the area to wake.
        WakeAround(*c.object);
        world.removeCollisionObject(c.object.get());
        c.inWorld = false;
    }
    if (c.body) {
        std::erase(c.body->members, &c);
        // The body keeps its old compound until Rebuild, which the caller must run before this
        // collider's shape is freed.
        c.body->dirty = true;
        c.body = nullptr;
    }
}

void PhysicsWorld::Impl::SyncBodySettings(BodyProxy& b) {
    const Rigidbody* rb = b.rb;
    // Only flags the body; Rebuild copies the new values, so until then these fields describe what
    // Bullet is using.
    if (rb->isKinematic != b.kinematic || rb->mass != b.mass || rb->useGravity != b.gravity ||
        rb->freezeRotation != b.freezeRotation || rb->drag != b.drag || rb->angularDrag != b.angularDrag)
        b.dirty = true;
}

// Takes the body out of Bullet, makes a new compound from its members and adds it back with
// current settings. A body that was already dynamic keeps its velocities across this; one that
// just entered the world or stopped being kinematic starts with the pending velocities stored on
// its Rigidbody.
void PhysicsWorld::Impl::Rebuild(BodyProxy& b) {
    btRigidBody& body = *b.body;
    // Read before the settings below are copied, because it asks what the body was, not what it is
    // about to be.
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
        // Child poses are relative to the Rigidbody's object, which makes that object's position
        // the body's centre of mass.
        m->relative = inverse * ToBt(m->shape.position, m->shape.rotation);
        compound->addChildShape(m->relative, m->btShape.get());
    }
    // The body is pointed at the new compound before the old one is retired, so it never refers to
    // a freed shape.
    body.setCollisionShape(compound.get());
    if (b.compound) retired.push_back(std::move(b.compound));
    b.compound = std::move(compound);
    // A body without colliders stays out of the world, and its pending velocities are left for the
    // rebuild that follows its first collider.
    if (b.members.empty()) return;

    const float mass = std::max(rb->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    // A kinematic body has zero mass and inertia, so contacts cannot move it. For a dynamic body a
    // mass of 0 or less is raised to 0.0001, since Bullet reads zero mass as immovable.
    if (!b.kinematic) b.compound->calculateLocalInertia(mass, inertia);
    body.setMassProps(b.kinematic ? 0.0f : mass, inertia);
    body.updateInertiaTensor();
    // Must follow setMassProps, which marks a zero-mass body as static; a kinematic body needs
    // that flag removed again.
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
        // Forced because a body that was kinematic is in DISABLE_DEACTIVATION, which the plain
        // setter would not leave, and it could then never fall asleep.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0.0f);
    }
    rb->pendingVelocity_ = Vector3(0.0f);
    rb->pendingAngularVelocity_ = Vector3(0.0f);
    world.addRigidBody(&body);
    // Set after adding, because addRigidBody gives a dynamic body the world's gravity unless its
    // flags forbid it.
    body.setGravity(b.gravity && !b.kinematic ? world.getGravity() : btVector3(0, 0, 0));
    b.inWorld = true;
    // Records the pose as already applied, so SyncBodyPose, which runs next, has nothing to do.
    b.stamp = t->WorldStamp();
    WakeAround(body);
}

void PhysicsWorld::Impl::SyncBodyPose(BodyProxy& b) {
    if (!b.inWorld) return;
    const Transform* t = b.rb->transform();
    const std::uint64_t stamp = t->WorldStamp();
    if (stamp == b.stamp) return;
    // Stored even if the pose turns out to be equal, so that the same transform change is not
    // compared again.
    b.stamp = stamp;
    const btTransform pose = ToBt(t->position(), t->rotation());
    btRigidBody& body = *b.body;
    if (SameTransform(pose, body.getWorldTransform())) return;
    body.setWorldTransform(pose);
    // A kinematic body keeps its old interpolation pose on purpose: Bullet derives its velocity
    // from the difference at the next step, so a platform moved 0.1 m before a 0.02 s step pushes
    // what it touches at 5 m/s.
    if (!b.kinematic) {
        // Moved by code: a teleport, speed kept.
        body.setInterpolationWorldTransform(pose);
        body.activate(true);
    }
    world.updateSingleAabb(&body);
    WakeAround(body);
}

void PhysicsWorld::Impl::WakeAround(const btVector3& min, const btVector3& max) {
    // The box is widened by 5 cm so that bodies merely resting against it are found too.
    const btVector3 pad(0.05f, 0.05f, 0.05f);
    for (auto& [id, b] : bodies) {
        // Only sleeping dynamic bodies can be woken; the others are skipped before the box test.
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

// --- Step -------------------------------------------------------------------------------

void PhysicsWorld::Step(float seconds) {
    // Written this way round so that NaN is refused along with zero and negative times.
    if (!(seconds > 0.0f)) return;
    impl_->Sync(true);
    // With zero substeps allowed Bullet takes a single step of exactly this length, without
    // splitting it or carrying time over.
    impl_->world.stepSimulation(seconds, 0, seconds);
    impl_->WriteBack();
    // Runs after WriteBack, so trigger callbacks see objects where the step left them.
    impl_->UpdateTriggers();
}

void PhysicsWorld::Impl::WriteBack() {
    for (auto& [id, b] : bodies) {
        // Kinematic bodies are driven by their transforms, and sleeping ones have not moved, so
        // neither is written back.
        if (!b->inWorld || b->kinematic || !b->body->isActive()) continue;
        const btTransform& pose = b->body->getWorldTransform();
        Transform* t = b->rb->transform();
        t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        // Takes over the stamp of our own write; otherwise the next Sync would treat it as a move
        // made by code.
        b->stamp = t->WorldStamp();
    }
}

// Compares the trigger pairs touching now with those from the previous step and reports the
// differences. All exits and enters are collected before the first callback runs, because
// callbacks may remove colliders, and Remove edits triggerPairs itself.
void PhysicsWorld::Impl::UpdateTriggers() {
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::pair<Collider*, Collider*>> now;
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!InfoOf(o0).trigger && !InfoOf(o1).trigger) continue;
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& point = m->getContactPoint(p);
            // Bullet keeps contact points for shapes that are close but still apart; a positive or
            // zero distance is not an overlap.
            if (point.getDistance() >= 0.0f) continue;
            ColliderProxy* c0 = ResolveCollider(o0, point.m_index0);
            ColliderProxy* c1 = ResolveCollider(o1, point.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (c0->kind != ColliderKind::Trigger && c1->kind != ColliderKind::Trigger) continue;
            // The lower id goes first, so a pair has one key whichever way round Bullet lists it,
            // and several contacts or manifolds of the same pair fall together.
            if (c0->id > c1->id) std::swap(c0, c1);
            now[{c0->id, c1->id}] = {c0->collider, c1->collider};
        }
    }

    std::vector<std::pair<std::pair<std::uint64_t, std::uint64_t>, std::pair<Collider*, Collider*>>> exits, enters;
    for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
        if (!now.count(it->first)) {
            exits.push_back(*it);
            it = triggerPairs.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& entry : now)
        if (!triggerPairs.count(entry.first)) enters.push_back(entry);

    auto alive = [&](const auto& entry) {
        return Registered(entry.second.first, entry.first.first) && Registered(entry.second.second, entry.first.second);
    };
    for (const auto& entry : exits) {
        if (!alive(entry)) continue;
        DeliverTrigger(entry.second.first, entry.second.second, false);
        // Checked again, because the first callback may have removed either collider; Remove no
        // longer finds this pair in the set, so no second exit is sent.
        if (alive(entry)) DeliverTrigger(entry.second.second, entry.second.first, false);
    }
    for (const auto& entry : enters) {
        // A pair counts as touching from its enter on, so a collider removed by
        // an earlier callback reports exits only for enters already delivered.
        if (!alive(entry)) continue;
        triggerPairs.insert(entry);
        DeliverTrigger(entry.second.first, entry.second.second, true);
        if (alive(entry)) DeliverTrigger(entry.second.second, entry.second.first, true);
    }
}

namespace {
/// True from the moment Destroy reaches the object: its transform, the first
/// component to go, is no longer found even while the rest are being disabled.
bool Dying(const GameObject* go) { return go->IsDestroyed() || go->GetComponent<Transform>() == nullptr; }
} // namespace

// Tells `self`'s object about `other` and, if its Rigidbody sits on another object, that object as
// well. A box on a child of a body thus reports to both the child and the body's object.
void PhysicsWorld::Impl::DeliverTrigger(Collider* self, Collider* other, bool enter) {
    GameObject* targets[2] = {self->gameObject(), nullptr};
    if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != targets[0]) targets[1] = rb->gameObject();
    for (GameObject* go : targets) {
        if (!go || Dying(go) || !go->activeInHierarchy()) continue;
        // Copied first, because a callback may add or remove components while the list is being
        // walked.
        std::vector<Component*> components;
        for (const auto& c : go->components()) components.push_back(c.get());
        for (Component* c : components) {
            if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
            try {
                if (enter)
                    c->OnTriggerEnter(other);
                else
                    c->OnTriggerExit(other);
            } catch (const std::exception& e) {
                Log::Error(std::string("Exception in ") + c->type().name + (enter ? ".OnTriggerEnter" : ".OnTriggerExit") +
                           " on '" + c->name() + "': " + e.what());
            }
        }
    }
}

// --- Queries ----------------------------------------------------------------------------

bool PhysicsWorld::Impl::Accept(const ColliderProxy& c, std::uint32_t mask, bool triggers) {
    // Only standalone triggers are dropped by this test; solid parts of bodies are subject to the
    // layer mask alone.
    if (c.kind == ColliderKind::Trigger && !triggers) return false;
    const int layer = c.collider->gameObject()->layer;
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0;
}

namespace {

bool HitTriggers(const PhysicsWorld& world, QueryTriggerInteraction q) {
    if (q == QueryTriggerInteraction::UseGlobal) return world.queriesHitTriggers;
    return q == QueryTriggerInteraction::Collide;
}

// Collects ray hits per collider instead of per Bullet object, so the parts of one body are told
// apart, each filtered by its own layer.
struct RayQuery : btCollisionWorld::RayResultCallback {
    std::uint32_t mask;
    bool triggers;
    Vector3 origin;
    bool all;
    struct Found {
        ColliderProxy* collider;
        btScalar fraction;
        btVector3 normal;
    };
    std::vector<Found> found; ///< the nearest only, or every collider's nearest hit

    RayQuery(std::uint32_t m, bool t, const Vector3& o, bool a) : mask(m), triggers(t), origin(o), all(a) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectInfo info = InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (info.collider) return PhysicsWorld::Impl::Accept(*info.collider, mask, triggers);
        // A body is let through whole, because its parts can be on different layers;
        // addSingleResult tests the part that was hit.
        return info.body != nullptr;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* c = ResolveCollider(r.m_collisionObject, index);
        if (!c || !PhysicsWorld::Impl::Accept(*c, mask, triggers) || c->shape.ContainsPoint(origin))
            return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (all) {
            // A collider may be reported more than once, so its nearest hit is kept. The ray is
            // not shortened in this mode, or farther colliders would be missed.
            auto it = std::find_if(found.begin(), found.end(), [&](const Found& f) { return f.collider == c; });
            if (it == found.end())
                found.push_back({c, r.m_hitFraction, normal});
            else if (r.m_hitFraction < it->fraction)
                *it = {c, r.m_hitFraction, normal};
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;
        }
        if (!found.empty() && r.m_hitFraction >= found.front().fraction) return m_closestHitFraction;
        found.assign(1, {c, r.m_hitFraction, normal});
        m_collisionObject = r.m_collisionObject;
        // Shortens the ray to this hit, which lets Bullet skip whatever lies beyond it.
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

RaycastHit ToHit(const RayQuery::Found& f, const Ray& ray, float length) {
    RaycastHit hit;
    hit.collider = f.collider->collider;
    // The fraction is of the tested length, not of maxDistance: 0.25 on a 100 m ray is 25 m.
    hit.distance = f.fraction * length;
    hit.point = ray.GetPoint(hit.distance);
    const float n = f.normal.length();
    // Falls back to facing the ray's origin when Bullet gives no usable normal.
    hit.normal = n > 0.0f ? FromBt(f.normal / n) : -ray.direction;
    return hit;
}

struct OverlapQuery : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* query;
    std::uint32_t mask;
    bool triggers;
    // Keyed by id, so a collider with several contact points appears once and the results come out
    // in registration order.
    std::map<std::uint64_t, Collider*> found;

    OverlapQuery(const btCollisionObject* q, std::uint32_t m, bool t) : query(q), mask(m), triggers(t) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectInfo info = InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (info.collider) return PhysicsWorld::Impl::Accept(*info.collider, mask, triggers);
        return info.body != nullptr;
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (point.getDistance() > -kTouchTolerance) return 0;
        // Bullet may pass the two objects in either order, so the side that is not the query
        // object is the one looked up.
        const bool firstIsQuery = w0->getCollisionObject() == query;
        ColliderProxy* c = firstIsQuery ? ResolveCollider(w1->getCollisionObject(), index1)
                                        : ResolveCollider(w0->getCollisionObject(), index0);
        if (c && PhysicsWorld::Impl::Accept(*c, mask, triggers)) found.emplace(c->id, c->collider);
        return 0;
    }
};

} // namespace

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                           QueryTriggerInteraction triggers) {
    impl_->Sync(false);
    const float length = std::min(maxDistance, kLongestRay);
    // Refuses zero, negative and NaN lengths; an infinite distance has already been cut to
    // kLongestRay.
    if (!(length > 0.0f)) return false;
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.GetPoint(length));
    RayQuery query(layerMask, HitTriggers(*this, triggers), ray.origin, false);
    impl_->world.rayTest(from, to, query);
    if (query.found.empty()) return false;
    hit = ToHit(query.found.front(), ray, length);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                                                 QueryTriggerInteraction triggers) {
    impl_->Sync(false);
    std::vector<RaycastHit> hits;
    const float length = std::min(maxDistance, kLongestRay);
    if (!(length > 0.0f)) return hits;
    RayQuery query(layerMask, HitTriggers(*this, triggers), ray.origin, true);
    impl_->world.rayTest(ToBt(ray.origin), ToBt(ray.GetPoint(length)), query);
    std::sort(query.found.begin(), query.found.end(), [](const RayQuery::Found& a, const RayQuery::Found& b) {
        // Equal distances fall back to the id, so the order of ties does not vary between calls.
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider->id < b.collider->id;
    });
    for (const auto& f : query.found) hits.push_back(ToHit(f, ray, length));
    return hits;
}

namespace {
std::vector<Collider*> RunOverlap(PhysicsWorld::Impl& impl, btCollisionShape& shape, const btTransform& pose,
                                  std::uint32_t mask, bool triggers) {
    // A temporary object that is never added to the world, so a query leaves no trace in it and
    // wakes nothing.
    btCollisionObject object;
    object.setCollisionShape(&shape);
    object.setWorldTransform(pose);
    OverlapQuery query(&object, mask, triggers);
    impl.world.contactTest(&object, query);
    std::vector<Collider*> result;
    result.reserve(query.found.size());
    for (const auto& [id, c] : query.found) result.push_back(c);
    return result;
}
} // namespace

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                                const Quaternion& orientation, std::uint32_t layerMask,
                                                QueryTriggerInteraction triggers) {
    impl_->Sync(false);
    WorldShape s;
    s.kind = WorldShape::Kind::Box;
    s.halfExtents = glm::abs(halfExtents);
    auto shape = MakeShape(s);
    // The orientation is normalized first, because a quaternion that is not of unit length does
    // not describe a pure rotation.
    return RunOverlap(*impl_, *shape, ToBt(center, glm::normalize(orientation)), layerMask, HitTriggers(*this, triggers));
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask,
                                                   QueryTriggerInteraction triggers) {
    impl_->Sync(false);
    // A zero or negative radius becomes kMinHalfExtent, which makes the query a test around a
    // single point.
    btSphereShape shape(std::max(radius, kMinHalfExtent));
    return RunOverlap(*impl_, shape, ToBt(center, Quaternion(1.0f, 0.0f, 0.0f, 0.0f)), layerMask,
                      HitTriggers(*this, triggers));
}

} // namespace engine
