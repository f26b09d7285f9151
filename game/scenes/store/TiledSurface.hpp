#pragma once

#include "engine/core/Math.hpp"

namespace engine {
class GameObject;
}

namespace game::scene {

/// Draws the face of `block` (a box of `size` drawn by its mesh renderer, centred on its object)
/// that looks along `inward` as tiles of a few metres, each its own draw of cells at most `cell`
/// metres across, and the rest of the box as before. The lamps then light each tile only where
/// they reach it, and those far enough beside the cells' size are blended from the cells'
/// corners instead of worked out per pixel; the picture stays the same.
void TileFace(engine::GameObject* block, engine::Vector3 size, engine::Vector3 inward, float cell = 1.4f);

} // namespace game::scene
