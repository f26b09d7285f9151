#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/ui/PointerHandler.hpp"

#include <optional>

namespace engine {

class RectTransform;

/// An on-screen stick: a finger pressed on its rectangle and dragged gives a direction
/// whose length grows to 1 at `handleRange` half-sizes from the centre (x right, y up).
/// One finger at a time; releasing it, or disabling the stick, returns the value to zero.
class Joystick : public Component, public PointerHandler {
public:
    float handleRange = 1.0f;  ///< travel for full deflection, in half-sizes of the rectangle
    float deadZone = 0.0f;     ///< deflections shorter than this read as zero (0..1)
    Ref<RectTransform> handle; ///< knob moved to show the deflection (optional)
    FIELDS(handleRange, deadZone, handle)

    /// The deflection: each axis in [-1, 1], length at most 1.
    Vector2 value() const { return value_; }
    float Horizontal() const { return value_.x; }
    float Vertical() const { return value_.y; }
    /// A finger is on the stick.
    bool isHeld() const { return pointerId_.has_value(); }

    /// Centre of the stick in screen pixels.
    Vector2 CenterPixel() const;
    /// Pixels from the centre at which the deflection reaches 1.
    float RangePixels() const;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnDisable() override { Release(); }

private:
    void Track(Vector2 pixel);
    void Release();

    Vector2 value_{0.0f};
    std::optional<int> pointerId_;
};

} // namespace engine
