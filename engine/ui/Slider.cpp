#include "engine/ui/Slider.hpp"

#include "engine/core/Log.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void Slider::SetMinValue(float value) {
    if (std::isnan(value)) return;
    minValue_ = value;
    // Setting the current value again pulls it into the new range: 0.2 becomes 0.5 when the
    // minimum rises to 0.5, and listeners hear of it.
    Set(value_, true);
}

void Slider::SetMaxValue(float value) {
    if (std::isnan(value)) return;
    maxValue_ = value;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    Set(value_, true);
}

float Slider::Clamp(float value) const {
    // The limits may be given in either order, while std::clamp needs the lower one first.
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    value = std::clamp(value, lo, hi);
    if (wholeNumbers_) value = std::nearbyint(value); // default rounding: half to even
    return value;
}

void Slider::Set(float value, bool notify) {
    if (std::isnan(value)) {
        Log::Warning("Slider " + name() + " was given a value that is not a number; it keeps " +
                     std::to_string(value_) + ".");
        return;
    }
    const float clamped = Clamp(value);
    if (clamped == value_) {
        // The anchors can be out of date though the value is not: at value 1, raising the maximum
        // from 1 to 2 moves the handle from the end to the middle.
        UpdateVisuals();
        return;
    }
    value_ = clamped;
    // Value and anchors are settled before listeners run, so a handler reading the slider sees the
    // new state.
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A backwards one works: from 10 to 0, the value 4 gives
    // -6 / -10 = 0.6.
    if (minValue_ == maxValue_) return 0.0f;
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float fraction) {
    if (std::isnan(fraction)) return;
    SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(fraction, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
    const int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        // A reversed fill grows from the far end: at t = 0.25 it spans 0.75 to 1.
        fill->anchorMin[axis] = reversed ? 1.0f - t : 0.0f;
        fill->anchorMax[axis] = reversed ? 1.0f : t;
    }
    if (RectTransform* handle = handleRect.get()) {
        const float at = reversed ? 1.0f - t : t;
        handle->anchorMin[axis] = at;
        handle->anchorMax[axis] = at;
    }
}

void Slider::SetFromPointer(Vector2 pixel) {
    const RectTransform* track = handleRect ? handleRect->parentRect() : nullptr;
    if (!track && fillRect) track = fillRect->parentRect();
    if (!track) track = GetComponent<RectTransform>();
    if (!track) return;
    const Rect r = track->ScreenRect();
    const int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    const float length = axis == 0 ? r.width : r.height;
    if (length <= 0.0f) return;
    float t = ((axis == 0 ? pixel.x - r.x : pixel.y - r.y)) / length;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.0f - t;
    // On a mirrored track the fill and the handle are drawn from the other end.
    if (axis == 0 && track->RightToLeft()) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (IsInteractable()) SetFromPointer(eventData.position);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (IsInteractable()) SetFromPointer(eventData.position);
}

} // namespace engine
