/*
 * Folds the canvas groups on an object into the state inherited from above; StateAt repeats this
 * from the top ancestor down.
 */
#include "engine/ui/CanvasGroup.hpp"

#include <algorithm>
#include <vector>

namespace engine {

GroupState CanvasGroup::Combine(GroupState inherited, const GameObject* object) {
    for (const auto& component : object->components()) {
        auto* group = dynamic_cast<const CanvasGroup*>(component.get());
        if (!group || group->IsDestroyed() || !group->isActiveAndEnabled()) continue;
        // Reset before this group's own values apply: inherited alpha 0.5 with own 0.8 gives 0.8,
        // not 0.4.
        if (group->ignoreParentGroups) inherited = GroupState{};
        inherited.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
        inherited.interactable = inherited.interactable && group->interactable;
        inherited.blocksRaycasts = inherited.blocksRaycasts && group->blocksRaycasts;
    }
    return inherited;
}

GroupState CanvasGroup::StateAt(const GameObject* object) {
    std::vector<const GameObject*> chain;
    for (const Transform* t = object->transform(); t; t = t->parent()) chain.push_back(t->gameObject());
    GroupState state;
    // Runs backwards, root first, so a group that ignores its parents discards only what lies
    // above it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) state = Combine(state, *it);
    return state;
}

} // namespace engine
