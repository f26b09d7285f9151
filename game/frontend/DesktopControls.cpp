#include "game/frontend/DesktopControls.hpp"

#include "engine/core/Engine.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "game/frontend/LoadingScript.hpp"

namespace game {

namespace {

/// The mouse is over no widget but the look area (which stands for the world).
bool PointerOverWorld() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return false;
    engine::Component* top = engine->GetService<engine::EventSystem>().RaycastTop(engine::Input::mousePosition());
    return !top || top->GetComponentInParent<engine::TouchLookArea>() != nullptr;
}

} // namespace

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
    for (std::size_t i = 0; i < panels.size() && i < closeButtons.size(); ++i) {
        const engine::GameObject* panel = panels[i].get();
        if (panel && panel->activeInHierarchy()) return Press(closeButtons[i].get());
    }
    return Press(pause.get());
}

void DesktopControls::Update() {
    using engine::Input;
    ShowForDevice();
    // The loading screen takes the keys as it takes the taps: nothing beneath it acts.
    if (LoadingScript::ScreenIsUp()) return;
    if (engine::Engine* engine = engine::Engine::Current();
        engine && engine->GetService<engine::EventSystem>().focusedInputField())
        return;
    if (Input::GetKeyDown(BackKey)) {
        Back();
        return;
    }
    if (Input::GetKeyDown(UseKey) || (Input::GetMouseButtonDown(0) && (Input::cursorLocked() || PointerOverWorld())))
        Press(hand.get());
    if (Input::GetKeyDown(DropKey)) Press(dropBox.get());
    if (Input::GetKeyDown(DisposeKey)) Press(disposeBox.get());
}

} // namespace game
