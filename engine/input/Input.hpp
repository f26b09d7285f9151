#pragma once

// Keys, mouse, touches and typed text as the game reads them each frame. The state is
// built in the EarlyUpdate phase by the InputSystem from events queued by the window
// backend, the playtest driver or a test; pointer events (mouse button 0 and touches)
// are passed on to the UI's EventSystem on the way.

#include "engine/core/Engine.hpp"
#include "engine/core/Math.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

/// Keyboard keys. Letters and digits of the main block, arrows, the editing keys, the
/// modifiers, F1..F12, the full stop and comma, and the number pad's digits and decimal point.
enum class Key {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Space, Escape, Return, KeypadEnter, Backspace, Delete, Tab,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Period, Comma,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, KeypadPeriod,
    Count
};

/// The key's name as scripts spell it ("W", "Alpha1", "UpArrow", "Space", "F5"); "None" for Key::None.
std::string_view KeyName(Key key);
/// The key named `name` (case-insensitive; single digits and letters, "Enter" and "Esc"
/// are accepted too); Key::None when unknown.
Key KeyFromName(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen this frame, in pixels with (0,0) at the bottom-left.
struct Touch {
    int fingerId = 0;
    Vector2 position{0.0f};
    Vector2 deltaPosition{0.0f}; ///< movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

/// Mouse buttons by index: 0 left, 1 right, 2 middle.
inline constexpr int MouseButtonCount = 3;
/// The pointer id the event system sees for the left mouse button (touches use their finger id).
inline constexpr int MousePointerId = -1;

/// Static reads of this frame's input of the running engine. Everything reads as idle
/// (no key, no button, no touch) while no InputSystem exists.
struct Input {
    /// Held down now.
    static bool GetKey(Key key);
    /// Went down this frame.
    static bool GetKeyDown(Key key);
    /// Went up this frame.
    static bool GetKeyUp(Key key);
    static bool anyKey();
    static bool anyKeyDown();

    /// Mouse position in screen pixels.
    static Vector2 mousePosition();
    /// Mouse movement this frame in pixels (relative motion included while the cursor is locked).
    static Vector2 mouseDelta();
    /// The part of this frame's mouse movement made while `button` was held: a move queued
    /// before the button went down is not a drag.
    static Vector2 mouseDragDelta(int button);
    /// Mouse wheel turned this frame, in notches (y > 0 away from the player, x > 0 right).
    static Vector2 mouseScrollDelta();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static int touchCount();
    /// The i-th touch of this frame (0 <= i < touchCount()), in the order the fingers went down.
    static Touch GetTouch(int index);

    /// Where a finger or the left mouse button went down this frame and the UI did not take the
    /// press (EventSystem::PressTakenByUI): a tap on the world. Touches come before the mouse;
    /// none when every press of the frame went to the UI.
    static std::optional<Vector2> worldPress();

    /// Text typed this frame (UTF-8).
    static const std::string& inputString();

    /// The screen takes touches: the device is a touch device, or a touch has arrived this run.
    /// On-screen touch controls are shown only then.
    static bool touchInUse();

    /// A locked cursor turns mouse motion into look input without a held button; the window
    /// backend hides the cursor and switches to relative motion while it is set. While it is
    /// locked the left button presses no widget (it goes down for the world only, and
    /// worldPress() is the screen's centre, where the crosshair is).
    static bool cursorLocked();
    static void SetCursorLocked(bool locked);

    /// A screen that takes every key while it is up (a loading screen) hands over `up`, which
    /// says whether it is up now; unset (empty), the game has the keys. While it holds, no key
    /// reads as pressed, held or released and a focused field gets neither keys nor typed text;
    /// afterwards the keys read as they are (one still held walks on).
    static void SetKeysTakenWhile(std::function<bool()> up);
    /// A screen has the keys now (see SetKeysTakenWhile).
    static bool keysTaken();
};

/// Builds each frame's input state from queued events (EarlyUpdate), in the order they
/// were queued. Obtain it with `engine.GetService<InputSystem>()`. A finger's phase change
/// queued in the same frame as its Began or its end waits for the next frame, so every
/// phase is seen by one frame (a tap queued at once lasts two frames); keys and buttons
/// that go down and up in one frame report both.
class InputSystem : public EngineService {
public:
    explicit InputSystem(Engine& engine);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    /// A key went down or up. Key repeats (down while held) are ignored. While an input field
    /// has the focus, keys go to the field only: Backspace deletes its last character, Return or
    /// KeypadEnter ends the edit, and no key reads as pressed or held by the game (keys held when
    /// the focus came are let go).
    void QueueKey(Key key, bool down);
    /// A mouse button (0 left, 1 right, 2 middle) went down or up at the current mouse position.
    void QueueMouseButton(int button, bool down);
    /// The mouse moved to `pixel` (screen pixels, (0,0) at the bottom-left).
    void QueueMouseMove(Vector2 pixel);
    /// Relative mouse motion without a position (a locked cursor).
    void QueueMouseMotion(Vector2 deltaPixels);
    /// The mouse wheel turned by `notches` at the current mouse position.
    void QueueMouseWheel(Vector2 notches);
    /// A finger event; Began starts a touch, Moved moves it, Ended and Canceled end it.
    void QueueTouch(int fingerId, TouchPhase phase, Vector2 pixel);
    /// Text typed (UTF-8); it goes to the focused input field too.
    void QueueText(std::string_view utf8);
    /// Drops held keys, buttons and touches (the window lost focus): each ends this frame.
    void QueueReleaseAll();

    /// Events queued and not yet applied.
    std::size_t pendingEvents() const { return queue_.size(); }

    // --- State read through Input:: -----------------------------------------------------
    bool key(Key k) const { return held_[Index(k)] && !keysTaken(); }
    bool keyDown(Key k) const { return down_[Index(k)] && !keysTaken(); }
    bool keyUp(Key k) const { return up_[Index(k)] && !keysTaken(); }
    bool anyKeyHeld() const;
    bool anyKeyWentDown() const;
    Vector2 mousePosition() const { return mousePosition_; }
    Vector2 mouseDelta() const { return mouseDelta_; }
    Vector2 mouseDragDelta(int b) const { return ValidButton(b) ? dragDelta_[b] : Vector2{0.0f}; }
    Vector2 mouseScrollDelta() const { return scrollDelta_; }
    bool mouseButton(int b) const { return ValidButton(b) && mouseHeld_[b]; }
    bool mouseButtonDown(int b) const { return ValidButton(b) && mouseDown_[b]; }
    bool mouseButtonUp(int b) const { return ValidButton(b) && mouseUp_[b]; }
    const std::vector<Touch>& touches() const { return touches_; }
    const std::string& inputString() const { return inputString_; }
    bool cursorLocked = false;
    /// See Input::SetKeysTakenWhile.
    std::function<bool()> keysTakenWhile;
    bool keysTaken() const { return keysTakenWhile && keysTakenWhile(); }
    /// The device's screen is a touch screen (set by the window backend).
    bool touchDevice = false;
    /// A touch has arrived since the system started.
    bool touchSeen() const { return touchSeen_; }

    /// Applies the queued events as a new frame's input; the EarlyUpdate system calls it.
    void BeginFrame();

    struct KeyEvent { Key key; bool down; };
    struct ButtonEvent { int button; bool down; };
    struct MoveEvent { Vector2 pixel; };
    struct MotionEvent { Vector2 delta; };
    struct WheelEvent { Vector2 notches; };
    struct TouchEvent { int fingerId; TouchPhase phase; Vector2 pixel; };
    struct TextEvent { std::string utf8; };
    struct ReleaseAllEvent {};
    using QueuedEvent =
        std::variant<KeyEvent, ButtonEvent, MoveEvent, MotionEvent, WheelEvent, TouchEvent, TextEvent, ReleaseAllEvent>;

    /// Told of each event as it is applied, in order, during the frame it counts in (a recorder
    /// writes them down); unset by default.
    std::function<void(const QueuedEvent&)> onApplied;

private:

    static constexpr std::size_t KeyCount = static_cast<std::size_t>(Key::Count);
    static std::size_t Index(Key k) {
        const auto i = static_cast<std::size_t>(k);
        return i < KeyCount ? i : 0;
    }
    static bool ValidButton(int b) { return b >= 0 && b < MouseButtonCount; }

    /// Applies one event; false when it must wait for the next frame.
    bool Apply(QueuedEvent& event);
    void ApplyKey(const KeyEvent& e);
    void ApplyButton(const ButtonEvent& e);
    bool ApplyTouch(const TouchEvent& e);
    void ApplyReleaseAll();
    void ApplyMotion(Vector2 delta);
    /// Lets go of every held key, each ending this frame.
    void ReleaseKeys();
    Touch* FindTouch(int fingerId);

    Engine& engine_;
    int systemId_ = 0;
    std::vector<QueuedEvent> queue_;

    bool held_[KeyCount] = {};
    bool down_[KeyCount] = {};
    bool up_[KeyCount] = {};
    bool mouseHeld_[MouseButtonCount] = {};
    bool mouseDown_[MouseButtonCount] = {};
    bool mouseUp_[MouseButtonCount] = {};
    Vector2 mousePosition_{0.0f};
    Vector2 mouseDelta_{0.0f};
    Vector2 dragDelta_[MouseButtonCount] = {Vector2{0.0f}, Vector2{0.0f}, Vector2{0.0f}};
    Vector2 scrollDelta_{0.0f};
    bool touchSeen_ = false;
    std::vector<Touch> touches_;
    std::vector<Vector2> touchFramePositions_; ///< each touch's position at the start of the frame
    std::string inputString_;
};

} // namespace engine
