#pragma once

#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

/// A value between minValue and maxValue, set by code or by pressing and dragging along its
/// track. The value always stays within the range (changing the range moves it, and that
/// change raises onValueChanged like any other); with wholeNumbers it is rounded (half to even).
/// A horizontal slider laid out right to left runs from the other end, pointer included.
class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;   ///< stretched from the start to the value (anchors moved)
    Ref<RectTransform> handleRect; ///< placed at the value; its parent is the track
    Direction direction = Direction::LeftToRight;
    Event<float> onValueChanged;
    FIELDS(interactable, transition, colors, targetGraphic, fillRect, handleRect, direction, onValueChanged,
           minValue_, maxValue_, wholeNumbers_, value_)

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetMinValue(float value);
    void SetMaxValue(float value);
    void SetWholeNumbers(bool whole);

    float value() const { return value_; }
    /// Sets the value (kept in range, rounded for whole numbers); raises onValueChanged when it changes.
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    /// The value as a fraction of the range, 0..1 (0 when the range is empty).
    float normalizedValue() const;
    void SetNormalizedValue(float fraction);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;

private:
    void Set(float value, bool notify);
    float Clamp(float value) const;
    void UpdateVisuals();
    void SetFromPointer(Vector2 pixel);

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
};

} // namespace engine
