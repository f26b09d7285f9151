/*
 * Works out a widget's state, and from it the tint, on demand; the only thing remembered between
 * calls is pressed_, which the pointer handlers set and clear.
 */
#include "engine/ui/Selectable.hpp"

#include "engine/ui/CanvasGroup.hpp"

namespace engine {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::StateAt(gameObject()).interactable;
}

Selectable::SelectionState Selectable::currentState() const {
    // Tested before pressed_, so a widget switched off while held down shows as disabled at once.
    if (!IsInteractable()) return SelectionState::Disabled;
    return pressed_ ? SelectionState::Pressed : SelectionState::Normal;
}

Color Selectable::TintColor() const {
    if (transition != Transition::ColorTint) return Color{1.0f};
    Color c = colors.normalColor;
    switch (currentState()) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    return c * colors.colorMultiplier;
}

// A press that lands while the widget is not interactable is not remembered if it becomes
// interactable before the release.
void Selectable::OnPointerDown(PointerEventData&) { pressed_ = IsInteractable(); }
void Selectable::OnPointerUp(PointerEventData&) { pressed_ = false; }

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

} // namespace engine
