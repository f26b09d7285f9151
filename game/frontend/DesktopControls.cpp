#include "game/frontend/DesktopControls.hpp"

#include "engine/core/Engine.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "game/frontend/LoadingScript.hpp"

#include <algorithm>
#include <vector>

namespace game {

namespace {

/// Where `object` is drawn: its root canvas's place among the canvases, then its sibling index at
/// each level down from that canvas. A later key is drawn over an earlier one (a child over its parent).
std::vector<int> DrawKey(const engine::GameObject* object) {
    std::vector<int> key;
    const engine::Transform* t = object->transform();
    for (; t; t = t->parent()) {
        if (auto* canvas = t->gameObject()->GetComponent<engine::Canvas>(); canvas && canvas->isRootCanvas()) break;
        key.push_back(t->GetSiblingIndex());
    }
    const std::vector<engine::Canvas*> canvases = engine::Canvas::AllInDrawOrder();
    const auto* root = t ? t->gameObject()->GetComponent<engine::Canvas>() : nullptr;
    const auto at = std::find(canvases.begin(), canvases.end(), root);
    key.push_back(static_cast<int>(at - canvases.begin()));
    std::reverse(key.begin(), key.end());
    return key;
}

bool Open(const engine::GameObject* panel) {
    return panel && panel->activeInHierarchy() && engine::CanvasGroup::StateAt(panel).alpha > 0.0f;
}

} // namespace

int DesktopControls::TopmostOpenPanel() const {
    int top = -1;
    std::vector<int> topKey;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const engine::GameObject* panel = panels[i].get();
        if (!Open(panel)) continue;
        std::vector<int> key = DrawKey(panel);
        if (top < 0 || topKey < key) {
            top = static_cast<int>(i);
            topKey = std::move(key);
        }
    }
    return top;
}

bool DesktopControls::Press(engine::Button* button) {
    if (!button || !button->IsInteractable() || !button->gameObject()->activeInHierarchy()) return false;
    if (!engine::CanvasGroup::StateAt(button->gameObject()).TakesInput()) return false;
    button->onClick.Invoke();
    return true;
}

void DesktopControls::ShowForDevice() {
    const bool touch = engine::Input::touchInUse();
    for (const auto& ref : touchOnly)
        if (engine::CanvasGroup* group = ref.get()) {
            group->alpha = touch ? 1.0f : 0.0f;
            group->blocksRaycasts = touch;
        }
    for (const auto& ref : desktopOnly)
        if (engine::GameObject* object = ref.get(); object && object->activeSelf() == touch) object->SetActive(!touch);
}

bool DesktopControls::Back() {
    const int top = TopmostOpenPanel();
    if (top < 0) return Press(pause.get());
    const auto index = static_cast<std::size_t>(top);
    return index < closeButtons.size() && Press(closeButtons[index].get());
}

void DesktopControls::Update() {
    using engine::Input;
    ShowForDevice();
    // The loading screen takes the keys as it takes the taps: nothing beneath it acts.
    if (LoadingScript::ScreenIsUp()) return;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    engine::EventSystem& events = engine->GetService<engine::EventSystem>();
    if (events.focusedInputField()) return;
    if (Input::GetKeyDown(BackKey)) {
        Back();
        return;
    }
    // A click uses what the crosshair is on unless a widget took it (the look area is the world's).
    const bool worldClick =
        Input::GetMouseButtonDown(0) && (Input::cursorLocked() || !events.PressTakenByUI(engine::MousePointerId));
    if (Input::GetKeyDown(UseKey) || worldClick)
        Press(hand.get());
    if (Input::GetKeyDown(DropKey)) Press(dropBox.get());
    if (Input::GetKeyDown(DisposeKey)) Press(disposeBox.get());
}

} // namespace game
