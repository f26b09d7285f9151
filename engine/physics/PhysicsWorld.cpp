#include "engine/physics/WorldImpl.hpp"

#include "engine/core/Time.hpp"

#include <algorithm>

namespace engine {

namespace detail {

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

} // namespace engine
