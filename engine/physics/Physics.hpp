#pragma once

#include "engine/core/Camera.hpp"
#include "engine/core/Math.hpp"
#include "engine/physics/LayerMask.hpp"

#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class Transform;

/// The nearest thing a ray met.
struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f; ///< from the ray's origin, metres
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

/// Whether a query reports triggers: as the world's setting, never or always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

/// Queries against the running engine's physics world. Every query first syncs
/// the world with the current transforms. A ray never hits a collider its origin
/// lies inside. Triggers are reported unless SetQueriesHitTriggers(false) or the
/// query says otherwise.
struct Physics {
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;
    static constexpr std::uint32_t DefaultRaycastLayers = ~(1u << IgnoreRaycastLayer);
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    /// The nearest hit along the ray within `maxDistance` on the layers of `layerMask`.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        std::uint32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, std::uint32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// True when the ray hits anything.
    static bool Raycast(const Ray& ray, float maxDistance = Infinity, std::uint32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every collider the ray meets (one hit each), nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                              std::uint32_t layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Colliders overlapping a box (centre, half-extents, orientation), touching excluded, in registration order.
    static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                             const Quaternion& orientation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f),
                                             std::uint32_t layerMask = AllLayers,
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask = AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// Whether queries report triggers by default (true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    /// Metres per second squared, (0, -9.81, 0) by default.
    static Vector3 gravity();
    static void SetGravity(const Vector3& gravity);
    /// Pushes every transform and shape change to the world now.
    static void SyncTransforms();
};

} // namespace engine
