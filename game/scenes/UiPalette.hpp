#pragma once

#include "engine/core/Math.hpp"

namespace game::palette {

// Colours the menu, the HUD and the store's panels share, so they look like one game.

/// Opaque: nothing behind a panel shows through its text.
inline const engine::Color PanelColor{0.1f, 0.12f, 0.16f, 1.0f};
inline const engine::Color ButtonColor{0.95f, 0.95f, 0.92f, 1.0f};
/// Buttons that go ahead: buy, confirm, watch an ad for a reward.
inline const engine::Color GoColor{0.45f, 0.85f, 0.45f, 1.0f};
inline const engine::Color CaptionColor{0.72f, 0.76f, 0.84f, 1.0f};
inline const engine::Color MoneyColor{0.55f, 1.0f, 0.55f, 1.0f};

} // namespace game::palette
