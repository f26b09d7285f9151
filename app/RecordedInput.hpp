#pragma once

// One input event as a playtest line's words, both ways: `input key W down`, `input button 0 up`,
// `input move X Y`, `input motion DX DY`, `input touch FINGER began|moved|stationary|ended|canceled X Y`,
// `input text "TEXT"`, `input release`. Pixels are written so that they read back exactly.

#include "engine/input/Input.hpp"

#include <string>
#include <vector>

namespace app {

using InputEvent = engine::InputSystem::QueuedEvent;

/// The event's words after `input` ("key W down").
std::string FormatInput(const InputEvent& event);

/// The event the words after `input` name; false with the reason in `error` when they name none.
bool ParseInput(const std::vector<std::string>& words, InputEvent& event, std::string& error);

/// Queues `event` on `input` as the window backend would.
void QueueInput(engine::InputSystem& input, const InputEvent& event);

} // namespace app
