#pragma once

#include "engine/ui/UiBuilder.hpp"

namespace game::scene {

// The HUD counters' icons, drawn from plain shapes so no art file is needed. Each fills a
// square `size` wide whose top-left corner is at `topLeft` from the top-left of `parent`, and
// never takes a pointer.

/// A banknote: the cash counter.
engine::RectTransform* MakeNoteIcon(engine::Transform* parent, engine::Vector2 topLeft, float size);
/// A light bulb: the light counter.
engine::RectTransform* MakeBulbIcon(engine::Transform* parent, engine::Vector2 topLeft, float size);
/// A rocket: the booster counter.
engine::RectTransform* MakeRocketIcon(engine::Transform* parent, engine::Vector2 topLeft, float size);

} // namespace game::scene
