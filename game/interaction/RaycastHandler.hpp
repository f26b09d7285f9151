#pragma once

#include "engine/core/GameObject.hpp"

namespace engine {
class Camera;
class Outline;
} // namespace engine

namespace game {

class IInteractable;

/// The interaction ray: every frame finds the interactable straight ahead of the player's camera.
///
/// Aiming is forgiving: a hit on any collider of an interactable's object or its children finds
/// it, and when the centre ray finds none, rays `aimRadius` around it (a thin sphere) may, as
/// long as what they hit is not behind what the centre ray hit. While the target offers the
/// hand button it is highlighted with an outline. When the on-screen controls come back after a
/// panel or an animation hid them, the target is offered again without the player looking away.
class RaycastHandler : public engine::Component {
public:
    float interactDistance = 3.0f;                ///< ray length, world units
    engine::Ref<engine::Camera> playerCamera;     ///< the ray starts here, along its forward
    engine::Ref<IInteractable> interactableObject; ///< the current target, or none
    float aimRadius = 0.1f;                       ///< metres around the centre ray that still aim

    FIELDS(interactDistance, playerCamera, interactableObject, aimRadius)

    /// The interactable the view aims at now, or null.
    IInteractable* FindTarget() const;
    /// Casts the ray and moves the target: old target's NonInteract (after hiding the hand button), new one's Interact.
    void Update() override;
    void OnDisable() override;

private:
    void Retarget(IInteractable* found);
    void UpdateHighlight();
    void SetHighlight(engine::Component* target);

    /// A target was set; stays true when the target is destroyed, so its offered hand button
    /// can still be withdrawn.
    bool hadTarget_ = false;
    bool controlsHidden_ = false; ///< the on-screen controls were hidden last frame
    engine::Ref<engine::Outline> highlight_; ///< the outline this ray switched on
    bool highlightWasOn_ = false;             ///< its state before
};

} // namespace game
