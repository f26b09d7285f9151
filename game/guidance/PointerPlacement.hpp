#pragma once

#include "engine/core/GameObject.hpp"
#include "game/delivery/PendingDelivery.hpp"

#include <utility>
#include <vector>

namespace game {

/// Keeps a tutorial pointer clear of what it marks. It stands straight over the target (moved
/// by `offset` in the target's own axes), its tip `clearance` above the target's top and above
/// the player's eye: every line from the eye to the target then runs below the pointer, so the
/// pointer never hides the part to aim at, from wherever the player stands. The target is the
/// first shown one of `targets`, else the first box `deliveries` dropped that still lies on the
/// ground; with none shown the pointer keeps its place, raised over the eye all the same (a
/// marker of the way through the door never meets the player's face).
class PointerPlacement : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> targets;
    engine::Ref<PendingDelivery> deliveries;
    engine::Vector3 offset{0.0f}; ///< in the target's axes, metres
    float eyeHeight = 1.6f;       ///< height of the player's eye over the floor, metres
    float clearance = 0.2f;       ///< metres between the tip and what it stands over
    FIELDS(targets, deliveries, offset, eyeHeight, clearance)

    /// The object marked now, or null.
    engine::GameObject* Target() const;
    /// Lowest and highest world points of what is drawn of `object` and below it (shown parts
    /// only), leaving out what lies under `leaveOut`.
    static std::pair<engine::Vector3, engine::Vector3> DrawnBounds(const engine::GameObject& object,
                                                                   const engine::Transform* leaveOut = nullptr);

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    void Place();
    engine::Vector3 home_{0.0f}; ///< world position as built
};

} // namespace game
