#pragma once

#include "engine/core/GameObject.hpp"

namespace game {

/// Something the player uses by looking at it. The interaction ray calls Interact
/// once when the aim comes onto the object's collider and NonInteract once when it
/// leaves (after hiding the hand button). A component, so a Ref can hold it.
class IInteractable : public engine::Component {
public:
    /// The aim came onto the object: decide whether it can be used now; if so show a hint and offer the hand button.
    virtual void Interact() = 0;
    /// The aim left the object: hide its own hint and highlight.
    virtual void NonInteract() = 0;
};

} // namespace game
