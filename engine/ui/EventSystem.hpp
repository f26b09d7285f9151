#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Math.hpp"
#include "engine/ui/PointerHandler.hpp"

#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class InputField;

/// Routes pointers and text entry to the UI. Fed by the input system (mouse button 0 and
/// touches) or by tests; everything is in screen pixels with (0,0) at the bottom-left.
/// Obtain it with `engine.GetService<EventSystem>()`.
class EventSystem : public EngineService {
public:
    explicit EventSystem(Engine& engine);
    ~EventSystem() override;

    /// Pixels a pointer must travel from its press before a drag begins (typical 10).
    float dragThresholdPixels = 10.0f;

    /// A pointer went down: OnPointerDown on the handler under it; ends editing of a focused
    /// input field pressed outside.
    void PointerDown(int pointerId, Vector2 screenPixel);
    /// A pointer moved: begins the drag past the threshold, then OnDrag on every move.
    void PointerMove(int pointerId, Vector2 screenPixel);
    /// A pointer went up: OnPointerUp, OnPointerClick when released over the pressed handler
    /// without another handler taking the drag, OnEndDrag.
    void PointerUp(int pointerId, Vector2 screenPixel);
    /// A pointer was lost (app paused, touch cancelled): OnPointerUp and OnEndDrag, no click.
    void PointerCancel(int pointerId);
    /// The mouse wheel turned by `notches` with the mouse at `screenPixel`: OnScroll on the
    /// nearest handler that takes scrolling, from the top-most graphic there upwards.
    void Scroll(Vector2 screenPixel, Vector2 notches);

    /// The top-most graphic that accepts input at this pixel: raycast target, active, inside
    /// its rect and any clipping mask, under no group that blocks input off or hides it
    /// (alpha 0); canvases by sort order, later siblings on top. Null when none.
    Component* RaycastTop(Vector2 screenPixel);
    /// Whether the pointer's last known position is over a UI graphic that takes input.
    bool IsPointerOverUI(int pointerId);
    /// Whether the UI takes a press at this pixel: a graphic that takes input lies there and is
    /// not part of a region that stands for the world (PointerHandler::StandsForWorld).
    bool TakesPressAt(Vector2 screenPixel);
    /// Whether the UI took the pointer's last press (TakesPressAt where it went down). It holds
    /// after the pointer goes up, so a press and release within one frame still read as taken.
    bool PressTakenByUI(int pointerId) const;
    /// Whether the pointer is currently held down.
    bool IsPointerDown(int pointerId) const;
    /// The handler the pointer was pressed on (null when up or destroyed).
    Component* PressedHandler(int pointerId) const;

    /// The nearest active, enabled pointer handler on `object` or its ancestors (that takes
    /// drags, or the mouse wheel, when asked).
    static Component* FindHandler(GameObject* object, bool needsDrag = false, bool needsScroll = false);

    // --- Text entry for the focused input field -------------------------------------------
    /// Replaces the focused field's text (an on-screen keyboard's composed text).
    void SetText(std::string_view utf8);
    /// Appends typed text to the focused field.
    void SubmitText(std::string_view utf8);
    /// Deletes the last character of the focused field.
    void Backspace();
    /// Ends editing of the focused field (Enter, keyboard "done"): raises its end-of-edit event.
    void EndEdit();

    InputField* focusedInputField() const;
    /// Moves focus to `field` (null: none). Ending the previous field's edit raises its event.
    void Focus(InputField* field);

    /// Raised when an input field gains focus; the window backend starts text input here.
    Event<InputField*> OnFocus;
    /// Raised when an input field loses focus; the window backend stops text input here.
    Event<InputField*> OnBlur;

private:
    struct Pointer {
        Vector2 position{0.0f};
        Vector2 pressPosition{0.0f};
        bool down = false;
        bool dragging = false;
        bool eligibleForClick = false;
        bool pressTakenByUI = false; ///< of the last press; kept after the pointer goes up
        Ref<Component> press; ///< handler that got OnPointerDown
        Ref<Component> drag;  ///< handler that takes the drag
    };

    PointerEventData MakeData(int pointerId, const Pointer& p, Vector2 delta) const;

    Engine& engine_;
    std::unordered_map<int, Pointer> pointers_;
    Ref<InputField> focused_;
};

} // namespace engine
