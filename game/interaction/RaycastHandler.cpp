#include "game/interaction/RaycastHandler.hpp"

#include "engine/core/Camera.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/interaction/IInteractable.hpp"

namespace game {

void RaycastHandler::Update() {
    IInteractable* found = nullptr;
    if (engine::Camera* camera = playerCamera.get()) {
        const engine::Transform* eye = camera->transform();
        engine::RaycastHit hit;
        // Only the nearest collider counts, and only an interactable on its own object.
        if (engine::Physics::Raycast(engine::Ray(eye->position(), eye->forward()), hit, interactDistance) &&
            hit.collider)
            found = hit.collider->gameObject()->GetComponent<IInteractable>();
    }

    IInteractable* current = interactableObject.get();
    if (found && found == current) return;

    if (current) {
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

} // namespace game
