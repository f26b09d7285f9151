#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/ui/PointerHandler.hpp"

#include <optional>

namespace engine {

/// A screen region that turns finger drags into look input: the pixels a finger has moved
/// since it went down on the region, collected until the controller takes them. Once a drag
/// begins, the movement before the event system's drag threshold counts too; a finger
/// lifted before it turns nothing. One finger at a time.
class TouchLookArea : public Component, public PointerHandler {
public:
    /// The drag in pixels since the last call (x right, y up), and resets it.
    Vector2 ConsumeDelta();
    Vector2 pendingDelta() const { return delta_; }
    bool isHeld() const { return pointerId_.has_value(); }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnDisable() override;
    bool StandsForWorld() const override { return true; }

private:
    Vector2 delta_{0.0f};
    Vector2 lastPosition_{0.0f};
    std::optional<int> pointerId_;
};

} // namespace engine
