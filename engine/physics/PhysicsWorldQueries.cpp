#include "engine/physics/WorldImpl.hpp"

#include <algorithm>

namespace engine {

using namespace detail;

namespace {

/// Overlaps shallower than this count as touching, not overlapping (metres).
constexpr float kTouchTolerance = 1e-4f;
/// Rays longer than this are cut to it (metres); Bullet needs a finite end.
constexpr float kLongestRay = 1e5f;

} // namespace

bool PhysicsWorld::Impl::Accept(const ColliderProxy& c, std::uint32_t mask, bool triggers) {
    if (c.kind == ColliderKind::Trigger && !triggers) return false;
    const int layer = c.collider->gameObject()->layer;
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0;
}

namespace {

bool HitTriggers(const PhysicsWorld& world, QueryTriggerInteraction q) {
    if (q == QueryTriggerInteraction::UseGlobal) return world.queriesHitTriggers;
    return q == QueryTriggerInteraction::Collide;
}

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
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

RaycastHit ToHit(const RayQuery::Found& f, const Ray& ray, float length) {
    RaycastHit hit;
    hit.collider = f.collider->collider;
    hit.distance = f.fraction * length;
    hit.point = ray.GetPoint(hit.distance);
    const float n = f.normal.length();
    hit.normal = n > 0.0f ? FromBt(f.normal / n) : -ray.direction;
    return hit;
}

struct OverlapQuery : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* query;
    std::uint32_t mask;
    bool triggers;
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
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider->id < b.collider->id;
    });
    for (const auto& f : query.found) hits.push_back(ToHit(f, ray, length));
    return hits;
}

namespace {
std::vector<Collider*> RunOverlap(PhysicsWorld::Impl& impl, btCollisionShape& shape, const btTransform& pose,
                                  std::uint32_t mask, bool triggers) {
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
    return RunOverlap(*impl_, *shape, ToBt(center, glm::normalize(orientation)), layerMask, HitTriggers(*this, triggers));
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask,
                                                   QueryTriggerInteraction triggers) {
    impl_->Sync(false);
    btSphereShape shape(std::max(radius, kMinHalfExtent));
    return RunOverlap(*impl_, shape, ToBt(center, Quaternion(1.0f, 0.0f, 0.0f, 0.0f)), layerMask,
                      HitTriggers(*this, triggers));
}

} // namespace engine