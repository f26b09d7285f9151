#pragma once

#include "engine/core/GameObject.hpp"

namespace engine {
class Camera;
}

namespace game {

class IInteractable;

/// The interaction ray: every frame finds the interactable straight ahead of the player's camera.
class RaycastHandler : public engine::Component {
public:
    float interactDistance = 3.0f;                ///< ray length, world units
    engine::Ref<engine::Camera> playerCamera;     ///< the ray starts here, along its forward
    engine::Ref<IInteractable> interactableObject; ///< the current target, or none

    FIELDS(interactDistance, playerCamera, interactableObject)

    /// Casts the ray and moves the target: old target's NonInteract (after hiding the hand button), new one's Interact.
    void Update() override;

private:
    /// A target was set; stays true when the target is destroyed, so its offered hand button
    /// can still be withdrawn.
    bool hadTarget_ = false;
};

} // namespace game
