#pragma once

#include "engine/core/Event.hpp"
#include "engine/ui/PointerHandler.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

/// Scrolls a content rectangle inside a viewport by dragging, kept so the content covers the
/// viewport (content smaller than the viewport stays at its top-left, top-right when laid out right to left). Positions are 0..1 per
/// axis: 0 shows the left/bottom end, 1 the right/top end. The viewport should carry a RectMask
/// so items scrolled out of view take no taps.
class ScrollView : public Component, public PointerHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport; ///< null: this object's own rectangle
    bool horizontal = false;
    bool vertical = true;
    float wheelStep = 120.0f; ///< canvas units one notch of the mouse wheel scrolls
    Event<Vector2> onValueChanged;
    FIELDS(content, viewport, horizontal, vertical, wheelStep, onValueChanged)

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }
    void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

    /// Moves the content by screen pixels along the enabled axes, then keeps it in bounds.
    void ScrollBy(Vector2 pixels);

    void OnDrag(PointerEventData& eventData) override;
    /// The wheel scrolls along the enabled axes; a view that scrolls only sideways takes the
    /// usual up-and-down wheel sideways.
    void OnScroll(PointerEventData& eventData) override;
    bool ReceivesScroll() const override { return true; }

private:
    const RectTransform* View() const;
    /// Moves the content by pixels on the given axes, clamped; returns whether it moved.
    bool MoveContent(Vector2 pixels, bool xAxis, bool yAxis);
};

} // namespace engine
