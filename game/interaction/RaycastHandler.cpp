#include "game/interaction/RaycastHandler.hpp"

#include "engine/core/Camera.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/render/Outline.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/interaction/IInteractable.hpp"

#include <array>

namespace game {

namespace {

/// A ray nearer than this behind the centre ray's hit still aims: the edge of a laptop on a desk.
constexpr float AimDepthSlack = 0.25f;

IInteractable* InteractableOf(const engine::RaycastHit& hit) {
    return hit.collider ? hit.collider->gameObject()->GetComponentInParent<IInteractable>() : nullptr;
}

} // namespace

IInteractable* RaycastHandler::FindTarget() const {
    const engine::Camera* camera = playerCamera.get();
    if (!camera) return nullptr;
    const engine::Transform* eye = camera->transform();
    const engine::Vector3 origin = eye->position();
    const engine::Vector3 forward = eye->forward();
    engine::RaycastHit hit;
    float reach = interactDistance;
    if (engine::Physics::Raycast(engine::Ray(origin, forward), hit, interactDistance) && hit.collider) {
        if (IInteractable* found = InteractableOf(hit)) return found;
        reach = std::min(interactDistance, hit.distance + AimDepthSlack);
    }
    if (aimRadius <= 0.0f) return nullptr;

    // Eight rays on a ring around the centre one; the nearest interactable they reach wins.
    const engine::Vector3 right = eye->right() * aimRadius;
    const engine::Vector3 up = eye->up() * aimRadius;
    constexpr float Diagonal = 0.70710678f;
    const std::array<engine::Vector2, 8> ring = {{{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f},
                                                  {Diagonal, Diagonal}, {-Diagonal, Diagonal}, {Diagonal, -Diagonal},
                                                  {-Diagonal, -Diagonal}}};
    IInteractable* best = nullptr;
    float bestDistance = reach;
    for (const engine::Vector2& offset : ring) {
        engine::RaycastHit side;
        if (!engine::Physics::Raycast(engine::Ray(origin + right * offset.x + up * offset.y, forward), side, reach) ||
            side.distance > bestDistance)
            continue;
        if (IInteractable* found = InteractableOf(side)) {
            best = found;
            bestDistance = side.distance;
        }
    }
    return best;
}

void RaycastHandler::Update() {
    // Controls back after a panel or an animation: the target is offered again as if newly aimed at.
    const engine::CanvasGroup* controls = UIHandler::ControlsCG();
    const bool hidden = controls && controls->alpha <= 0.0f;
    const bool cameBack = controlsHidden_ && !hidden;
    controlsHidden_ = hidden;

    IInteractable* found = FindTarget();
    if (cameBack && found && found == interactableObject.get()) Retarget(nullptr);
    if (!found || found != interactableObject.get()) Retarget(found);
    UpdateHighlight();
}

void RaycastHandler::Retarget(IInteractable* found) {
    IInteractable* current = interactableObject.get();
    if (current) {
        SetHighlight(nullptr);
        UIHandler::DisableInteractBtn();
        current->NonInteract();
    } else if (hadTarget_) {
        // The target was destroyed while aimed at: its action must not stay on the hand button.
        UIHandler::DisableInteractBtn();
    }

    interactableObject = found;
    hadTarget_ = found != nullptr;
    if (found) found->Interact();
}

void RaycastHandler::UpdateHighlight() {
    // Highlighted while the target offers the hand button, so the outline means "usable now".
    IInteractable* target = interactableObject.get();
    const engine::GameObject* hand = UIHandler::InteractHandObj();
    SetHighlight(target && hand && hand->activeInHierarchy() ? target : nullptr);
}

void RaycastHandler::SetHighlight(engine::Component* target) {
    engine::Outline* current = highlight_.get();
    if (target && current && current->gameObject() == target->gameObject()) return;
    if (current) current->SetEnabled(highlightWasOn_);
    highlight_ = nullptr;
    if (!target) return;
    engine::Outline* outline = target->GetComponent<engine::Outline>();
    if (!outline) {
        outline = target->gameObject()->AddComponent<engine::Outline>();
        outline->SetEnabled(false);
    }
    highlightWasOn_ = outline->enabled();
    outline->SetEnabled(true);
    highlight_ = outline;
}

void RaycastHandler::OnDisable() { SetHighlight(nullptr); }

} // namespace game
