#include "app/RecordedInput.hpp"

#include "engine/core/CharConv.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace app {

namespace {

using engine::InputSystem;
using engine::TouchPhase;

// Indexed by the numeric value of TouchPhase: FormatInput casts the phase to an index and
// ParseInput casts the index back, so the order must match the enum.
constexpr const char* PhaseNames[] = {"began", "moved", "stationary", "ended", "canceled"};

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value)); // enough digits to read back the same float
    return text;
}

// Puts a backslash before each quote and backslash, so that the text stays one word for the
// script's reader: a"b becomes "a\"b".
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool ParseFloat(const std::string& word, float& out) {
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = engine::FromChars(word.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Takes whole decimal numbers, with a minus sign allowed; "2.0" fails because reading stops at the
// point, and a number too large for int fails through `ec`.
bool ParseInt(const std::string& word, int& out) {
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end && !word.empty();
}

bool ParseUpDown(const std::string& word, bool& down) {
    if (word != "down" && word != "up") return false;
    down = word == "down";
    return true;
}

} // namespace

std::string FormatInput(const InputEvent& event) {
    if (const auto* k = std::get_if<InputSystem::KeyEvent>(&event))
        return "key " + std::string(engine::KeyName(k->key)) + (k->down ? " down" : " up");
    if (const auto* b = std::get_if<InputSystem::ButtonEvent>(&event))
        return "button " + std::to_string(b->button) + (b->down ? " down" : " up");
    if (const auto* m = std::get_if<InputSystem::MoveEvent>(&event)) return "move " + Number(m->pixel.x) + " " + Number(m->pixel.y);
    if (const auto* r = std::get_if<InputSystem::MotionEvent>(&event))
        return "motion " + Number(r->delta.x) + " " + Number(r->delta.y);
    if (const auto* w = std::get_if<InputSystem::WheelEvent>(&event))
        return "wheel " + Number(w->notches.x) + " " + Number(w->notches.y);
    if (const auto* t = std::get_if<InputSystem::TouchEvent>(&event))
        return "touch " + std::to_string(t->fingerId) + " " + PhaseNames[static_cast<int>(t->phase)] + " " +
               Number(t->pixel.x) + " " + Number(t->pixel.y);
    if (const auto* x = std::get_if<InputSystem::TextEvent>(&event)) return "text " + Quoted(x->utf8);
    // Whatever matched no branch above is written as a release, so a new event type must be tested
    // before this line.
    return "release";
}

// `event` is assigned only once all the words of its kind have been checked, so a failed parse
// leaves the caller's event as it was.
bool ParseInput(const std::vector<std::string>& words, InputEvent& event, std::string& error) {
    // `count` includes the event's own word while the message counts only the values after it:
    // touch needs 5 words and reports "takes 4 values".
    auto need = [&](std::size_t count, const char* form) {
        if (words.size() == count) return true;
        error = std::string("input ") + form + " takes " + std::to_string(count - 1) + " values";
        return false;
    };
    if (words.empty()) {
        error = "input needs an event (key, button, move, motion, wheel, touch, text or release)";
        return false;
    }
    const std::string& kind = words[0];
    if (kind == "key") {
        if (!need(3, "key NAME down|up")) return false;
        const engine::Key key = engine::KeyFromName(words[1]);
        bool down = false;
        // The comma operator sets `error` first and then returns false; the refusals below use the
        // same form.
        if (key == engine::Key::None) return error = "unknown key '" + words[1] + "'", false;
        if (!ParseUpDown(words[2], down)) return error = "a key goes down or up, not '" + words[2] + "'", false;
        event = InputSystem::KeyEvent{key, down};
    } else if (kind == "button") {
        if (!need(3, "button 0|1|2 down|up")) return false;
        int button = 0;
        bool down = false;
        // The range is checked here so that a button number outside 0 to MouseButtonCount - 1
        // never reaches the input system.
        if (!ParseInt(words[1], button) || button < 0 || button >= engine::MouseButtonCount)
            return error = "'" + words[1] + "' is not a mouse button (0, 1 or 2)", false;
        if (!ParseUpDown(words[2], down)) return error = "a button goes down or up, not '" + words[2] + "'", false;
        event = InputSystem::ButtonEvent{button, down};
    } else if (kind == "move" || kind == "motion") {
        if (!need(3, kind == "move" ? "move X Y" : "motion DX DY")) return false;
        engine::Vector2 v{0.0f};
        if (!ParseFloat(words[1], v.x) || !ParseFloat(words[2], v.y))
            return error = "'" + words[1] + " " + words[2] + "' are not two numbers of pixels", false;
        if (kind == "move")
            event = InputSystem::MoveEvent{v};
        else
            event = InputSystem::MotionEvent{v};
    } else if (kind == "wheel") {
        if (!need(3, "wheel DX DY")) return false;
        engine::Vector2 v{0.0f};
        if (!ParseFloat(words[1], v.x) || !ParseFloat(words[2], v.y))
            return error = "'" + words[1] + " " + words[2] + "' are not two numbers of wheel notches", false;
        event = InputSystem::WheelEvent{v};
    } else if (kind == "touch") {
        if (!need(5, "touch FINGER PHASE X Y")) return false;
        int finger = 0;
        if (!ParseInt(words[1], finger)) return error = "'" + words[1] + "' is not a finger number", false;
        // Stays -1 when no name matches. Otherwise it is the index in PhaseNames, so "ended" gives
        // 3; the loop's bound must follow the length of that array.
        int phase = -1;
        for (int i = 0; i < 5; ++i)
            if (words[2] == PhaseNames[i]) phase = i;
        if (phase < 0) return error = "'" + words[2] + "' is no touch phase (began, moved, stationary, ended, canceled)", false;
        engine::Vector2 at{0.0f};
        if (!ParseFloat(words[3], at.x) || !ParseFloat(words[4], at.y))
            return error = "'" + words[3] + " " + words[4] + "' are not two numbers of pixels", false;
        event = InputSystem::TouchEvent{finger, static_cast<TouchPhase>(phase), at};
    } else if (kind == "text") {
        if (!need(2, "text \"TEXT\"")) return false;
        event = InputSystem::TextEvent{words[1]};
    } else if (kind == "release") {
        if (!need(1, "release")) return false;
        event = InputSystem::ReleaseAllEvent{};
    } else {
        error = "unknown input event '" + kind + "' (key, button, move, motion, wheel, touch, text or release)";
        return false;
    }
    return true;
}

// Only queues: the event takes effect when the input system applies its queue, so the caller still
// has to run a frame.
void QueueInput(engine::InputSystem& input, const InputEvent& event) {
    if (const auto* k = std::get_if<InputSystem::KeyEvent>(&event)) {
        input.QueueKey(k->key, k->down);
    } else if (const auto* b = std::get_if<InputSystem::ButtonEvent>(&event)) {
        input.QueueMouseButton(b->button, b->down);
    } else if (const auto* m = std::get_if<InputSystem::MoveEvent>(&event)) {
        input.QueueMouseMove(m->pixel);
    } else if (const auto* r = std::get_if<InputSystem::MotionEvent>(&event)) {
        input.QueueMouseMotion(r->delta);
    } else if (const auto* w = std::get_if<InputSystem::WheelEvent>(&event)) {
        input.QueueMouseWheel(w->notches);
    } else if (const auto* t = std::get_if<InputSystem::TouchEvent>(&event)) {
        input.QueueTouch(t->fingerId, t->phase, t->pixel);
    } else if (const auto* x = std::get_if<InputSystem::TextEvent>(&event)) {
        input.QueueText(x->utf8);
    } else {
        // As in FormatInput, the last branch takes every type not tested above.
        input.QueueReleaseAll();
    }
}

} // namespace app
