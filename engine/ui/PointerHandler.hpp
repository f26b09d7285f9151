#pragma once

#include "engine/core/Math.hpp"

namespace engine {

/// One pointer (finger or mouse button) as the event system reports it, in screen pixels
/// with (0,0) at the bottom-left.
struct PointerEventData {
    int pointerId = 0;
    Vector2 position{0.0f};      ///< where the pointer is now
    Vector2 pressPosition{0.0f}; ///< where it went down
    Vector2 delta{0.0f};         ///< movement since the previous event of this pointer
    Vector2 scrollDelta{0.0f};   ///< mouse wheel notches (OnScroll only): y > 0 away from the player
};

/// Pointer callbacks of a widget or control. A Component derives from this too; the event
/// system delivers to the top-most widget's object, or its nearest ancestor with an active
/// and enabled handler. Every callback defaults to doing nothing.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;

    virtual void OnPointerDown(PointerEventData& /*eventData*/) {}
    virtual void OnPointerUp(PointerEventData& /*eventData*/) {}
    /// Released over the same handler it was pressed on (and no other handler took the drag).
    virtual void OnPointerClick(PointerEventData& /*eventData*/) {}
    virtual void OnBeginDrag(PointerEventData& /*eventData*/) {}
    virtual void OnDrag(PointerEventData& /*eventData*/) {}
    virtual void OnEndDrag(PointerEventData& /*eventData*/) {}
    /// The mouse wheel turned over it; only handlers that say they take it get it.
    virtual void OnScroll(PointerEventData& /*eventData*/) {}
    virtual bool ReceivesScroll() const { return false; }

    /// False for handlers that only take presses (buttons): a drag that starts on them goes to
    /// the nearest handler above that takes drags (a scroll view), and cancels the click.
    virtual bool ReceivesDrag() const { return true; }

    /// True for a region that stands for the world behind the UI (a touch look area): a press on
    /// it is not the UI's, so a tap there still reaches the scene.
    virtual bool StandsForWorld() const { return false; }
};

} // namespace engine
