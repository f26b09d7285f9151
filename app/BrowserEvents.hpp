#pragma once

// What a page's DOM events mean to the game: keys by their KeyboardEvent.code, mouse buttons,
// wheel steps and positions in CSS pixels. The browser's window backend (app/web/Window.cpp)
// reads its events through these; they are plain functions so every build tests them.

#include "engine/core/Math.hpp"
#include "engine/input/Input.hpp"

#include <string_view>

namespace app {

/// The key a KeyboardEvent.code names ("KeyW", "Digit1", "ArrowUp", "NumpadEnter", "F11");
/// Key::None for any other.
engine::Key KeyForCode(std::string_view code);

/// The key of a KeyboardEvent: by its code, else (a phone keyboard sends no code) by the key
/// it names, for the editing keys Enter, Backspace, Escape and Tab.
engine::Key KeyForEvent(std::string_view code, std::string_view key);

/// The event's key is one character typed ("a", "é", "€"), not a named key ("Enter", "Dead").
bool IsTypedCharacter(std::string_view key);

/// The game's mouse button (0 left, 1 right, 2 middle) for MouseEvent.button; -1 for others.
int MouseButtonFor(int domButton);

/// Wheel notches (y > 0 away from the player) for a WheelEvent's deltas and deltaMode (0
/// pixels, 1 lines, 2 pages); a notch is 100 pixels, 3 lines or a page.
engine::Vector2 WheelNotches(double deltaX, double deltaY, unsigned long deltaMode);

/// The canvas's drawing buffer and how big it shows on the page.
struct CanvasScale {
    int pixelWidth = 1;   ///< drawing buffer, device pixels
    int pixelHeight = 1;
    double cssWidth = 1;  ///< shown size, CSS pixels
    double cssHeight = 1;
};

/// The drawing buffer for a canvas shown `cssWidth` x `cssHeight` on a screen of
/// `devicePixelRatio`: one buffer pixel per device pixel, at least 1 x 1.
CanvasScale CanvasFor(double cssWidth, double cssHeight, double devicePixelRatio);

/// A point `x`, `y` CSS pixels from the canvas's top-left as screen pixels, (0,0) at the
/// bottom-left, as the input system takes them.
engine::Vector2 ScreenPixel(const CanvasScale& canvas, double x, double y);

} // namespace app
