#include "game/guidance/PointerPlacement.hpp"

#include "engine/render/MeshRenderer.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PendingDelivery.hpp"

#include <algorithm>
#include <limits>

namespace game {

using engine::GameObject;
using engine::Vector3;

std::pair<Vector3, Vector3> PointerPlacement::DrawnBounds(const GameObject& object, const engine::Transform* leaveOut) {
    Vector3 lo(std::numeric_limits<float>::max());
    Vector3 hi(std::numeric_limits<float>::lowest());
    for (const engine::MeshRenderer* renderer : object.GetComponentsInChildren<engine::MeshRenderer>()) {
        if (!renderer->isActiveAndEnabled() || !renderer->mesh) continue;
        if (leaveOut && renderer->transform()->IsChildOf(leaveOut)) continue;
        const auto [a, b] = renderer->WorldBounds();
        lo = glm::min(lo, a);
        hi = glm::max(hi, b);
    }
    if (lo.x > hi.x) lo = hi = object.transform()->position(); // nothing drawn: a point
    return {lo, hi};
}

GameObject* PointerPlacement::Target() const {
    for (const auto& target : targets)
        if (GameObject* shown = target.get(); shown && shown->activeInHierarchy()) return shown;
    if (const PendingDelivery* boxes = deliveries.get())
        if (DeliveryBox* box = boxes->LyingBox()) return box->gameObject();
    return nullptr;
}

void PointerPlacement::Awake() { home_ = transform()->localPosition(); }

void PointerPlacement::OnEnable() { Place(); }

void PointerPlacement::LateUpdate() { Place(); }

void PointerPlacement::Place() {
    engine::Transform* t = transform();
    const engine::Transform* parent = t->parent();
    const Vector3 built = parent ? parent->TransformPoint(home_) : home_;
    // How far the tip lies under the pointer's origin, from its own drawing.
    const float tipDepth = t->position().y - DrawnBounds(*gameObject()).first.y;

    Vector3 at = built;
    float tip = std::max(built.y - tipDepth, eyeHeight + clearance);
    if (GameObject* target = Target()) {
        const auto [lo, hi] = DrawnBounds(*target, t); // a pointer may hang under what it marks
        const Vector3 over = (lo + hi) * 0.5f + target->transform()->TransformDirection(offset);
        at.x = over.x;
        at.z = over.z;
        tip = std::max(eyeHeight, hi.y) + clearance;
    }
    at.y = tip + tipDepth;
    t->SetPosition(at);
}

} // namespace game
