#include "engine/input/Input.hpp"

#include "engine/core/Screen.hpp"
#include "engine/ui/EventSystem.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace engine {

namespace {

constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> KeyNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "Space", "Escape", "Return", "KeypadEnter", "Backspace", "Delete", "Tab",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Period", "Comma",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "KeypadPeriod",
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter because std::tolower is undefined for negative values, which a
               // plain char can hold.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Null without an engine or without the service; the readers below turn that into an idle value.
InputSystem* Current() {
    Engine* engine = Engine::Current();
    return engine ? engine->FindService<InputSystem>() : nullptr;
}

} // namespace

// Key::Count and values outside the enum read as "None" too.
std::string_view KeyName(Key key) {
    const auto i = static_cast<std::size_t>(key);
    return i < KeyNames.size() ? KeyNames[i] : "None";
}

// A single digit is offset from Alpha0, so "7" gives Alpha7; this relies on the ten digit keys
// being consecutive in Key. Aliases are tried before the table because they are not in it.
Key KeyFromName(std::string_view name) {
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (name[0] - '0'));
    if (EqualsIgnoreCase(name, "Enter")) return Key::Return;
    if (EqualsIgnoreCase(name, "Esc")) return Key::Escape;
    for (std::size_t i = 1; i < KeyNames.size(); ++i)
        if (EqualsIgnoreCase(name, KeyNames[i])) return static_cast<Key>(i);
    return Key::None;
}

// --- Input -----------------------------------------------------------------------------

bool Input::GetKey(Key key) {
    const InputSystem* s = Current();
    return s && s->key(key);
}
bool Input::GetKeyDown(Key key) {
    const InputSystem* s = Current();
    return s && s->keyDown(key);
}
bool Input::GetKeyUp(Key key) {
    const InputSystem* s = Current();
    return s && s->keyUp(key);
}
bool Input::anyKey() {
    const InputSystem* s = Current();
    return s && s->anyKeyHeld();
}
bool Input::anyKeyDown() {
    const InputSystem* s = Current();
    return s && s->anyKeyWentDown();
}
Vector2 Input::mousePosition() {
    const InputSystem* s = Current();
    return s ? s->mousePosition() : Vector2{0.0f};
}
Vector2 Input::mouseDelta() {
    const InputSystem* s = Current();
    return s ? s->mouseDelta() : Vector2{0.0f};
}
Vector2 Input::mouseDragDelta(int button) {
    const InputSystem* s = Current();
    return s ? s->mouseDragDelta(button) : Vector2{0.0f};
}
Vector2 Input::mouseScrollDelta() {
    const InputSystem* s = Current();
    return s ? s->mouseScrollDelta() : Vector2{0.0f};
}
bool Input::GetMouseButton(int button) {
    const InputSystem* s = Current();
    return s && s->mouseButton(button);
}
bool Input::GetMouseButtonDown(int button) {
    const InputSystem* s = Current();
    return s && s->mouseButtonDown(button);
}
bool Input::GetMouseButtonUp(int button) {
    const InputSystem* s = Current();
    return s && s->mouseButtonUp(button);
}
int Input::touchCount() {
    const InputSystem* s = Current();
    return s ? static_cast<int>(s->touches().size()) : 0;
}
Touch Input::GetTouch(int index) {
    const InputSystem* s = Current();
    if (!s || index < 0 || index >= static_cast<int>(s->touches().size())) return Touch{};
    return s->touches()[static_cast<std::size_t>(index)];
}
std::optional<Vector2> Input::worldPress() {
    const InputSystem* s = Current();
    if (!s) return std::nullopt;
    const EventSystem* events = Engine::Current()->FindService<EventSystem>();
    const auto taken = [events](int pointerId) { return events && events->PressTakenByUI(pointerId); };
    for (const Touch& touch : s->touches())
        if (touch.phase == TouchPhase::Began && !taken(touch.fingerId)) return touch.position;
    if (s->mouseButtonDown(0) && !taken(MousePointerId)) {
        // A held pointer clicks where the crosshair is.
        if (s->cursorLocked) return Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) * 0.5f;
        return s->mousePosition();
    }
    return std::nullopt;
}
const std::string& Input::inputString() {
    static const std::string empty;
    const InputSystem* s = Current();
    return s ? s->inputString() : empty;
}
bool Input::touchInUse() {
    const InputSystem* s = Current();
    return s && (s->touchDevice || s->touchSeen());
}
bool Input::cursorLocked() {
    const InputSystem* s = Current();
    return s && s->cursorLocked;
}
void Input::SetCursorLocked(bool locked) {
    if (Engine* engine = Engine::Current()) engine->GetService<InputSystem>().cursorLocked = locked;
}
void Input::SetKeysTakenWhile(std::function<bool()> up) {
    if (Engine* engine = Engine::Current()) engine->GetService<InputSystem>().keysTakenWhile = std::move(up);
}
bool Input::keysTaken() {
    const InputSystem* s = Current();
    return s && s->keysTaken();
}

// --- InputSystem -----------------------------------------------------------------------

InputSystem::InputSystem(Engine& engine) : engine_(engine) {
    // The callback captures `this`, so the destructor has to remove the system by this id before
    // the object goes away.
    systemId_ = engine_.AddSystem(FramePhase::EarlyUpdate, [this] { BeginFrame(); });
}

InputSystem::~InputSystem() { engine_.RemoveSystem(systemId_); }

void InputSystem::QueueKey(Key key, bool down) {
    // Dropping None keeps slot 0 of the key arrays false. Index() sends out-of-range keys to that
    // slot, so they read as not pressed.
    if (key != Key::None && key != Key::Count) queue_.emplace_back(KeyEvent{key, down});
}
void InputSystem::QueueMouseButton(int button, bool down) {
    if (ValidButton(button)) queue_.emplace_back(ButtonEvent{button, down});
}
void InputSystem::QueueMouseMove(Vector2 pixel) { queue_.emplace_back(MoveEvent{pixel}); }
void InputSystem::QueueMouseMotion(Vector2 deltaPixels) { queue_.emplace_back(MotionEvent{deltaPixels}); }
void InputSystem::QueueMouseWheel(Vector2 notches) {
    // A NaN or infinite value would spoil the sum of the whole frame's scrolling.
    if (std::isfinite(notches.x) && std::isfinite(notches.y) && notches != Vector2{0.0f})
        queue_.emplace_back(WheelEvent{notches});
}
void InputSystem::QueueTouch(int fingerId, TouchPhase phase, Vector2 pixel) {
    queue_.emplace_back(TouchEvent{fingerId, phase, pixel});
}
void InputSystem::QueueText(std::string_view utf8) {
    if (!utf8.empty()) queue_.emplace_back(TextEvent{std::string(utf8)});
}
void InputSystem::QueueReleaseAll() { queue_.emplace_back(ReleaseAllEvent{}); }

bool InputSystem::anyKeyHeld() const {
    return (!keysTaken() && std::any_of(std::begin(held_) + 1, std::end(held_), [](bool b) { return b; })) ||
           std::any_of(std::begin(mouseHeld_), std::end(mouseHeld_), [](bool b) { return b; });
}
bool InputSystem::anyKeyWentDown() const {
    return (!keysTaken() && std::any_of(std::begin(down_) + 1, std::end(down_), [](bool b) { return b; })) ||
           std::any_of(std::begin(mouseDown_), std::end(mouseDown_), [](bool b) { return b; });
}

// Starts a new frame: held state carries over, while edges, deltas and typed text start empty. The
// clearing has to come before ReleaseKeys, which marks keys as gone up in this same frame.
void InputSystem::BeginFrame() {
    std::fill(std::begin(down_), std::end(down_), false);
    std::fill(std::begin(up_), std::end(up_), false);
    std::fill(std::begin(mouseDown_), std::end(mouseDown_), false);
    std::fill(std::begin(mouseUp_), std::end(mouseUp_), false);
    mouseDelta_ = Vector2{0.0f};
    for (Vector2& d : dragDelta_) d = Vector2{0.0f};
    scrollDelta_ = Vector2{0.0f};
    inputString_.clear();
    // A field that took the focus takes the keyboard: keys held for walking let go.
    if (engine_.GetService<EventSystem>().focusedInputField()) ReleaseKeys();

    // Touches that ended last frame are gone; the rest stand still until an event moves them.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    // Runs parallel to touches_ by index, so it is rebuilt after the erase above has shifted the
    // elements. ApplyTouch measures each finger's movement from these positions.
    touchFramePositions_.clear();
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2{0.0f};
        touchFramePositions_.push_back(t.position);
    }

    // Handlers may queue more input (a test driver reacting to a click): take the queue first.
    std::vector<QueuedEvent> events = std::move(queue_);
    queue_.clear();
    std::size_t applied = 0;
    // Stops at the first event that must wait instead of skipping it, which keeps the queued
    // order. With a finger's Began, its Ended and a key press queued together, this frame applies
    // the Began, and the key press waits along with the Ended.
    while (applied < events.size() && Apply(events[applied])) {
        // An event that waits is reported in the later frame that applies it, not in this one.
        if (onApplied) onApplied(events[applied]);
        ++applied;
    }
    if (applied < events.size()) {
        std::vector<QueuedEvent> rest(std::make_move_iterator(events.begin() + static_cast<std::ptrdiff_t>(applied)),
                                      std::make_move_iterator(events.end()));
        // Leftover events are older than whatever handlers queued meanwhile, so they go in front.
        rest.insert(rest.end(), std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
        queue_ = std::move(rest);
    }
}

bool InputSystem::Apply(QueuedEvent& event) {
    if (auto* e = std::get_if<KeyEvent>(&event)) {
        ApplyKey(*e);
    } else if (auto* b = std::get_if<ButtonEvent>(&event)) {
        ApplyButton(*b);
    } else if (auto* m = std::get_if<MoveEvent>(&event)) {
        ApplyMotion(m->pixel - mousePosition_);
        mousePosition_ = m->pixel;
        engine_.GetService<EventSystem>().PointerMove(MousePointerId, mousePosition_);
    } else if (auto* r = std::get_if<MotionEvent>(&event)) {
        ApplyMotion(r->delta);
    } else if (auto* w = std::get_if<WheelEvent>(&event)) {
        scrollDelta_ += w->notches;
        engine_.GetService<EventSystem>().Scroll(mousePosition_, w->notches);
    } else if (auto* t = std::get_if<TouchEvent>(&event)) {
        return ApplyTouch(*t);
    } else if (auto* x = std::get_if<TextEvent>(&event)) {
        inputString_ += x->utf8;
        EventSystem& events = engine_.GetService<EventSystem>();
        if (events.focusedInputField() && !keysTaken()) events.SubmitText(x->utf8);
    } else if (std::holds_alternative<ReleaseAllEvent>(event)) {
        ApplyReleaseAll();
    }
    return true;
}

// A button's drag grows only while that button is held at this point of the queue. Moving 10
// pixels, pressing the right button and moving 5 more gives a mouse delta of 15 but a right drag
// of 5.
void InputSystem::ApplyMotion(Vector2 delta) {
    mouseDelta_ += delta;
    for (int b = 0; b < MouseButtonCount; ++b)
        if (mouseHeld_[b]) dragDelta_[b] += delta;
}

// Goes through ApplyKey so that each key also reports going up this frame.
void InputSystem::ReleaseKeys() {
    for (std::size_t i = 1; i < KeyCount; ++i)
        if (held_[i]) ApplyKey(KeyEvent{static_cast<Key>(i), false});
}

void InputSystem::ApplyKey(const KeyEvent& e) {
    const std::size_t i = Index(e.key);
    if (e.down) {
        if (held_[i]) return; // key repeat
        EventSystem& events = engine_.GetService<EventSystem>();
        if (events.focusedInputField() && !keysTaken()) {
            // The field's keys; the letters arrive as text events.
            if (e.key == Key::Backspace) events.Backspace();
            if (e.key == Key::Return || e.key == Key::KeypadEnter) events.EndEdit();
            return;
        }
        held_[i] = down_[i] = true;
    } else if (held_[i]) {
        held_[i] = false;
        up_[i] = true;
    }
}

void InputSystem::ApplyButton(const ButtonEvent& e) {
    const auto b = static_cast<std::size_t>(e.button);
    if (e.down == mouseHeld_[b]) return;
    mouseHeld_[b] = e.down;
    (e.down ? mouseDown_ : mouseUp_)[b] = true;
    if (e.button != 0) return;
    EventSystem& events = engine_.GetService<EventSystem>();
    // A held, hidden pointer presses no widget under where it was last seen; its release is
    // passed on, so a press made before the hold still ends.
    if (e.down && cursorLocked) return;
    if (e.down)
        events.PointerDown(MousePointerId, mousePosition_);
    else
        events.PointerUp(MousePointerId, mousePosition_);
}

// May return a touch that ended this frame, since those stay listed until the next BeginFrame;
// callers check the phase.
Touch* InputSystem::FindTouch(int fingerId) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

// Applies one finger event, or returns false to have it retried next frame. The phase in touches_
// decides: a touch that has just begun cannot end yet, and a finger that has just ended cannot
// begin again.
bool InputSystem::ApplyTouch(const TouchEvent& e) {
    EventSystem& events = engine_.GetService<EventSystem>();
    Touch* touch = FindTouch(e.fingerId);
    // Finds the index from the element's address, so `t` must be an element of touches_ itself,
    // not a copy.
    const auto framePosition = [&](const Touch& t) {
        return touchFramePositions_[static_cast<std::size_t>(&t - touches_.data())];
    };
    switch (e.phase) {
    case TouchPhase::Began:
        touchSeen_ = true;
        if (touch) {
            // The finger's touch began or ended this frame, and that phase must be seen before a
            // new one replaces it.
            if (touch->phase != TouchPhase::Stationary && touch->phase != TouchPhase::Moved) return false;
            // A finger that goes down again without having gone up: its old touch was lost.
            touch->phase = TouchPhase::Canceled;
            events.PointerCancel(e.fingerId);
            // The same Began comes back next frame, after BeginFrame has erased the canceled
            // touch, and then starts a fresh one.
            return false;
        }
        touches_.push_back(Touch{e.fingerId, e.pixel, Vector2{0.0f}, TouchPhase::Began});
        // Pushed together with the touch to keep both lists the same length; later moves this
        // frame count from where the finger landed.
        touchFramePositions_.push_back(e.pixel);
        events.PointerDown(e.fingerId, e.pixel);
        return true;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        if (!touch || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled) return true;
        // No change of position leaves the phase Stationary.
        if (e.pixel == touch->position) return true;
        touch->position = e.pixel;
        // Measured from the start of the frame, not from the last event: from x = 10, moves to 14
        // and then 20 give a delta of 10.
        touch->deltaPosition = e.pixel - framePosition(*touch);
        // Began outlasts movement in its first frame, so the game still sees the touch start.
        if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
        events.PointerMove(e.fingerId, e.pixel);
        return true;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
        if (!touch || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled) return true;
        if (touch->phase == TouchPhase::Began) return false; // let the press be seen on its own first
        touch->position = e.pixel;
        touch->deltaPosition = e.pixel - framePosition(*touch);
        touch->phase = e.phase;
        if (e.phase == TouchPhase::Ended)
            events.PointerUp(e.fingerId, e.pixel);
        else
            events.PointerCancel(e.fingerId);
        return true;
    }
    return true;
}

// Ends everything at once, without waiting: even a touch that began this frame is canceled. Keys
// and buttons go through their usual handlers, so they report going up and the UI gets its
// PointerUp.
void InputSystem::ApplyReleaseAll() {
    ReleaseKeys();
    for (int b = 0; b < MouseButtonCount; ++b)
        if (mouseHeld_[b]) ApplyButton(ButtonEvent{b, false});
    EventSystem& events = engine_.GetService<EventSystem>();
    for (Touch& t : touches_) {
        // The EventSystem has already been told about these.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.phase = TouchPhase::Canceled;
        t.deltaPosition = Vector2{0.0f};
        events.PointerCancel(t.fingerId);
    }
}

} // namespace engine
