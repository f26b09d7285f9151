#include "game/frontend/GiveWayToPanels.hpp"

#include "engine/ui/CanvasGroup.hpp"

#include <algorithm>

namespace game {

bool GiveWayToPanels::GivingWay() const {
    return std::any_of(panels.begin(), panels.end(), [](const engine::Ref<engine::GameObject>& panel) {
        return panel && panel->activeInHierarchy();
    });
}

void GiveWayToPanels::Awake() {
    auto* group = GetComponent<engine::CanvasGroup>();
    group_ = group ? group : gameObject()->AddComponent<engine::CanvasGroup>();
}

void GiveWayToPanels::OnEnable() { Apply(); }

void GiveWayToPanels::LateUpdate() { Apply(); }

void GiveWayToPanels::Apply() {
    engine::CanvasGroup* group = group_.get();
    if (!group) return;
    const bool away = GivingWay();
    group->alpha = away ? 0.0f : 1.0f;
    group->interactable = !away;
    group->blocksRaycasts = !away;
}

} // namespace game
