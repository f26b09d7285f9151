#pragma once

// Inside of the physics world: the Bullet objects behind colliders and bodies.
// Private to engine/physics; nothing outside includes it. Its parts:
//   PhysicsWorld.cpp          lifetime, registration, gravity, the step
//   PhysicsWorldSync.cpp      transforms and fields to shapes, bodies and their places
//   PhysicsWorldTriggers.cpp  trigger contacts and their enter/exit calls
//   PhysicsWorldQueries.cpp   ray casts and overlaps
//   CharacterController.cpp   the controller's sweep (PhysicsWorld::Move)

#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::detail {

struct BodyProxy;

/// Tags in btCollisionObject::userIndex telling what its user pointer is.
enum ObjectTag : int { kColliderTag = 1, kBodyTag = 2 };

enum class ColliderKind { Static, Trigger, Controller };

struct ColliderProxy {
    Collider* collider = nullptr;
    Transform* transform = nullptr; ///< the collider's, read on every sync
    std::uint64_t id = 0;         ///< registration order; keeps everything deterministic
    ColliderKind kind = ColliderKind::Static;
    WorldShape shape;             ///< as last built
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btCollisionObject> object; ///< standalone object, null while part of a body
    bool inWorld = false;
    std::uint64_t stamp = ~0ull;  ///< transform stamp last seen
    ShapeFields fields{};         ///< the collider's shape fields last seen
    bool trigger = false;         ///< its isTrigger last seen
    bool fresh = true;            ///< never synced yet
    bool needsPlace = true;       ///< the standalone object or body membership must be redone
    BodyProxy* attachedBody = nullptr; ///< the registered body it rides on (nearest above)
    BodyProxy* body = nullptr;    ///< the body whose compound holds this shape
    btTransform relative = btTransform::getIdentity(); ///< pose in the body's frame when part of a body
};

struct BodyProxy {
    Rigidbody* rb = nullptr;
    std::uint64_t id = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderProxy*> members; ///< compound child i is members[i]
    bool inWorld = false;
    bool dirty = true;            ///< compound or mass settings need rebuilding
    bool kinematic = false;       ///< as applied
    float mass = 1.0f;
    bool gravity = true;
    bool freezeRotation = false;
    float drag = 0.0f, angularDrag = 0.0f;
    std::uint64_t stamp = ~0ull;  ///< transform stamp last read or written
};

/// What the pair filter and the queries need to know of a world object.
struct ObjectInfo {
    ColliderProxy* collider = nullptr;
    BodyProxy* body = nullptr;    ///< own body, or the body a collider rides on
    bool trigger = false;
    bool hasBody = false;         ///< a rigid body or a character controller
    bool dynamic = false;
};

inline ObjectInfo InfoOf(const btCollisionObject* object) {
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

/// The collider behind a hit on `object` (child `index` of a body's compound).
inline ColliderProxy* ResolveCollider(const btCollisionObject* object, int index) {
    if (!object) return nullptr;
    if (object->getUserIndex() == kColliderTag) return static_cast<ColliderProxy*>(object->getUserPointer());
    if (object->getUserIndex() == kBodyTag) {
        auto* b = static_cast<BodyProxy*>(object->getUserPointer());
        if (index >= 0 && index < static_cast<int>(b->members.size())) return b->members[static_cast<std::size_t>(index)];
        if (b->members.size() == 1) return b->members.front();
    }
    return nullptr;
}

/// Shapes are never thinner than this (metres).
inline constexpr float kMinHalfExtent = 1e-4f;

/// A new shape of the collider's kind and dimensions (PhysicsWorldSync.cpp).
std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s);
/// How the world treats a collider: a character controller, a trigger or a solid shape.
ColliderKind KindOf(const Collider* c);

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

/// Broadphase pair rule: triggers pair with anything that has a body; solid
/// shapes pair when one of them is simulated; parts of one body never pair.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

} // namespace engine::detail

namespace engine {

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    detail::PairFilter filter;

    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::unique_ptr<detail::ColliderProxy>> colliders; ///< by id
    std::vector<detail::ColliderProxy*> colliderList; ///< the same in id order, for the walk of every step
    std::map<std::uint64_t, std::unique_ptr<detail::BodyProxy>> bodies;       ///< by id
    std::unordered_map<const Collider*, detail::ColliderProxy*> colliderOf;
    std::unordered_map<const Rigidbody*, detail::BodyProxy*> bodyOf;

    bool structureDirty = true;   ///< a body came or went: colliders re-resolve their bodies
    std::uint64_t syncedStamp = ~0ull;
    long long syncedFrame = -1;

    /// Current trigger contacts keyed by (lower id, higher id).
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::pair<Collider*, Collider*>> triggerPairs;

    /// Shapes replaced during a sync, kept until the compounds that held them are rebuilt.
    std::vector<std::unique_ptr<btCollisionShape>> retired;

    Impl();
    ~Impl();

    void Sync(bool force);
    void SyncCollider(detail::ColliderProxy& c, bool structure, bool fieldsCheck);
    void SyncBodySettings(detail::BodyProxy& b);
    void SyncBodyPose(detail::BodyProxy& b);
    void Rebuild(detail::BodyProxy& b);
    void PlaceStandalone(detail::ColliderProxy& c);
    void Unplace(detail::ColliderProxy& c);
    void WakeAround(const btVector3& min, const btVector3& max);
    void WakeAround(const btCollisionObject& object);
    void WriteBack();
    void UpdateTriggers();
    void DeliverTrigger(Collider* self, Collider* other, bool enter);
    bool Registered(const Collider* c, std::uint64_t id) const;
    /// Whether queries take this collider under `mask`.
    static bool Accept(const detail::ColliderProxy& c, std::uint32_t mask, bool triggers);
};

} // namespace engine
