#include "game/frontend/DisabledWhileOpen.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

#include <algorithm>

namespace game {

void DisabledWhileOpen::Update() {
    engine::Button* b = button.get();
    if (!b) return;
    const bool open = std::any_of(panels.begin(), panels.end(), [](const engine::Ref<engine::GameObject>& panel) {
        return panel && panel->activeInHierarchy();
    });
    b->interactable = !open;
    engine::Text* label = b->GetComponentInChildren<engine::Text>(true);
    if (!label) return;
    if (open && labelAlpha_ < 0.0f) {
        labelAlpha_ = label->color.a;
        label->color.a = labelAlpha_ * 0.4f;
    } else if (!open && labelAlpha_ >= 0.0f) {
        label->color.a = labelAlpha_;
        labelAlpha_ = -1.0f;
    }
}

} // namespace game
