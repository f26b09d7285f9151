/*
 * Turns one finger's screen position into a stick deflection. A press claims the stick and later
 * drags of the same pointer update it, both through Track, which also places the knob. Release
 * drops the claim, the value and the knob offset together, so a new press starts from the centre.
 */
#include "engine/input/Joystick.hpp"

#include "engine/ui/RectTransform.hpp"

#include <algorithm>

namespace engine {

Vector2 Joystick::CenterPixel() const {
    const auto* rt = GetComponent<RectTransform>();
    return rt ? rt->ScreenRect().center() : Vector2{transform()->position()};
}

float Joystick::RangePixels() const {
    const auto* rt = GetComponent<RectTransform>();
    const Vector2 size = rt ? rt->ScreenRect().size() : Vector2{100.0f};
    // The one-pixel minimum keeps Track from dividing by zero on a collapsed rectangle. A 200 by
    // 120 rectangle with handleRange 1.5 gives 0.5 * 120 * 1.5 = 90 pixels.
    return std::max(1.0f, 0.5f * std::min(size.x, size.y) * handleRange);
}

void Joystick::OnPointerDown(PointerEventData& eventData) {
    if (pointerId_) return; // a second finger does not take over
    pointerId_ = eventData.pointerId;
    Track(eventData.position);
}

void Joystick::OnDrag(PointerEventData& eventData) {
    if (pointerId_ == eventData.pointerId) Track(eventData.position);
}

void Joystick::OnPointerUp(PointerEventData& eventData) {
    if (pointerId_ == eventData.pointerId) Release();
}

void Joystick::Track(Vector2 pixel) {
    Vector2 v = (pixel - CenterPixel()) / RangePixels();
    const float length = glm::length(v);
    if (length > 1.0f) v /= length;
    if (length < deadZone) v = Vector2{0.0f};
    value_ = glm::clamp(v, Vector2{-1.0f}, Vector2{1.0f});
    if (RectTransform* knob = handle.get()) {
        const Vector2 unitsToPixels = knob->UnitsToPixels();
        knob->anchoredPosition = value_ * RangePixels() / glm::max(unitsToPixels, Vector2{1e-6f});
    }
}

void Joystick::Release() {
    pointerId_.reset();
    value_ = Vector2{0.0f};
    if (RectTransform* knob = handle.get()) knob->anchoredPosition = Vector2{0.0f};
}

} // namespace engine
