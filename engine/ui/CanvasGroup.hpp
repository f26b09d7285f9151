#pragma once

#include "engine/core/GameObject.hpp"

namespace engine {

/// What the canvas groups above an object leave of it: the product of their alphas and the
/// AND of their flags.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    /// Takes input at all: blocks raycasts and is not hidden (alpha 0 hides input too).
    bool TakesInput() const { return blocksRaycasts && alpha > 0.0f; }
};

/// Fades and switches input of everything under its object. Nested groups multiply alpha and
/// AND their flags, unless a group ignores its parents. Widgets under an invisible group
/// (alpha 0) or one that does not block raycasts get no pointer events and block none;
/// interactable = false makes the buttons, sliders and fields under it non-interactable.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
    FIELDS(alpha, interactable, blocksRaycasts, ignoreParentGroups)

    /// The combined state of the active, enabled groups on `object` and its ancestors.
    static GroupState StateAt(const GameObject* object);
    /// Adds this object's own groups to the state inherited from above.
    static GroupState Combine(GroupState inherited, const GameObject* object);
};

} // namespace engine
