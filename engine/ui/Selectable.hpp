#pragma once

#include "engine/core/Event.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/PointerHandler.hpp"

namespace engine {

/// Tint colours of a widget by state; the renderer multiplies the target graphic's colour by
/// the current one.
struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    FIELDS(normalColor, highlightedColor, pressedColor, disabledColor, colorMultiplier)
};

/// Base of the widgets the player operates (button, slider, input field, dropdown).
class Selectable : public Component, public PointerHandler {
public:
    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Pressed, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic; ///< tinted by state (often the Image on the same object)
    FIELDS(interactable, transition, colors, targetGraphic)

    /// Interactable itself, active and enabled, and no canvas group above switches interaction off.
    bool IsInteractable() const;
    SelectionState currentState() const;
    /// The colour the renderer multiplies targetGraphic's colour by (white without a tint).
    Color TintColor() const;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnDisable() override { pressed_ = false; }

protected:
    bool pressed_ = false;
};

/// A push button: its click event runs when it is clicked while interactable.
class Button : public Selectable {
public:
    Event<> onClick;
    FIELDS(interactable, transition, colors, targetGraphic, onClick)

    void OnPointerClick(PointerEventData& eventData) override;
    bool ReceivesDrag() const override { return false; }
};

} // namespace engine
