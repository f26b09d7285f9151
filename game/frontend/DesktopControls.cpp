#include "game/frontend/DesktopControls.hpp"

#include "engine/core/Engine.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "game/frontend/LoadingScript.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"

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
            // Both values change together: a group that was only made transparent would still
            // catch the clicks meant for what lies behind it.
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

void DesktopControls::Start() {
    ShowMouseLookSetting();
    if (engine::Button* toggle = mouseLookToggle.get()) {
        engine::Ref<DesktopControls> self = this;
        toggle->onClick.AddListener([self] {
            DesktopControls* controls = self.get();
            if (!controls) return;
            const bool on = engine::Prefs::GetInt(MouseLookKey, 0) != 1;
            engine::Prefs::SetInt(MouseLookKey, on ? 1 : 0);
            controls->ShowMouseLookSetting();
        });
    }
}

void DesktopControls::ShowMouseLookSetting() {
    engine::Image* image = mouseLookToggleImage.get();
    UIHandler* hud = UIHandler::Instance();
    if (!image || !hud) return;
    image->sprite = engine::Prefs::GetInt(MouseLookKey, 0) == 1 ? hud->on : hud->off;
}

bool DesktopControls::CanHoldPointer() const {
    const engine::FirstPersonController* view = player.get();
    return view && view->isActiveAndEnabled() && view->canRotate && TopmostOpenPanel() < 0;
}

void DesktopControls::HoldPointer(bool hold) {
    using engine::Input;
    if (hold) {
        if (!Input::cursorLocked()) Input::SetCursorLocked(true);
        holding_ = true;
        return;
    }
    if (!holding_) return;
    holding_ = false;
    // A right button still looking keeps its own hold.
    const engine::FirstPersonController* view = player.get();
    if (!(view && view->holdsPointer())) Input::SetCursorLocked(false);
}

void DesktopControls::OnDisable() {
    HoldPointer(false);
    taken_ = false;
}

void DesktopControls::Update() {
    using engine::Input;
    ShowForDevice();
    // The loading screen takes the keys as it takes the taps: nothing beneath it acts.
    if (LoadingScript::ScreenIsUp()) {
        HoldPointer(false);
        return;
    }
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    engine::EventSystem& events = engine->GetService<engine::EventSystem>();
    const bool lookWithoutButton = engine::Prefs::GetInt(MouseLookKey, 0) == 1 && !Input::touchInUse();
    if (!lookWithoutButton) taken_ = false;
    if (events.focusedInputField()) {
        HoldPointer(false);
        return;
    }
    if (Input::GetKeyDown(BackKey)) {
        if (taken_ && holding_) {
            taken_ = false; // Esc gives the pointer back first
            HoldPointer(false);
            return;
        }
        Back();
        HoldPointer(taken_ && CanHoldPointer());
        return;
    }
    // A click uses what the crosshair is on unless a widget took it (the look area is the world's).
    const bool worldClick =
        Input::GetMouseButtonDown(0) && (Input::cursorLocked() || !events.PressTakenByUI(engine::MousePointerId));
    if (lookWithoutButton && !taken_ && worldClick && CanHoldPointer()) {
        taken_ = true; // the click that takes the pointer does nothing else
        HoldPointer(true);
        return;
    }
    HoldPointer(taken_ && CanHoldPointer());
    if (Input::GetKeyDown(UseKey) || worldClick)
        Press(hand.get());
    if (Input::GetKeyDown(DropKey)) Press(dropBox.get());
    if (Input::GetKeyDown(DisposeKey)) Press(disposeBox.get());
}

} // namespace game
