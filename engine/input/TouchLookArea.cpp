#include "engine/input/TouchLookArea.hpp"

#include <utility>

namespace engine {

Vector2 TouchLookArea::ConsumeDelta() { return std::exchange(delta_, Vector2{0.0f}); }

void TouchLookArea::OnPointerDown(PointerEventData& eventData) {
    if (pointerId_) return;
    pointerId_ = eventData.pointerId;
    lastPosition_ = eventData.position;
}

void TouchLookArea::OnDrag(PointerEventData& eventData) {
    if (pointerId_ != eventData.pointerId) return;
    delta_ += eventData.position - lastPosition_;
    lastPosition_ = eventData.position;
}

void TouchLookArea::OnPointerUp(PointerEventData& eventData) {
    // The event system delivers the release's last stretch of a drag through OnDrag first;
    // a finger lifted before the drag threshold turns nothing.
    if (pointerId_ == eventData.pointerId) pointerId_.reset();
}

void TouchLookArea::OnDisable() {
    pointerId_.reset();
    delta_ = Vector2{0.0f};
}

} // namespace engine
