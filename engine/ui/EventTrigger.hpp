#pragma once

#include "engine/core/Event.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/PointerHandler.hpp"

namespace engine {

/// Turns pointer callbacks on its object into scene events, so a scene can wire the press and
/// the release of a control (a hold-to-pick button) to any component's methods. It takes no
/// drags: a finger that slides while holding stays pressed until it lifts.
class EventTrigger : public Component, public PointerHandler {
public:
    Event<> onPointerDown;
    Event<> onPointerUp;
    Event<> onPointerClick;
    FIELDS(onPointerDown, onPointerUp, onPointerClick)

    void OnPointerDown(PointerEventData&) override { onPointerDown.Invoke(); }
    void OnPointerUp(PointerEventData&) override { onPointerUp.Invoke(); }
    void OnPointerClick(PointerEventData&) override { onPointerClick.Invoke(); }
    bool ReceivesDrag() const override { return false; }
};

} // namespace engine
