#pragma once

#include "engine/core/Math.hpp"

namespace engine {
class GameObject;
}

namespace game::scene {

/// Draws the face of `block` (a box of `size` drawn by its mesh renderer, centred on its object)
/// that looks along `inward` as tiles of a few metres, each its own draw of metre-sized cells,
/// and the rest of the box as before. The lamps then light each tile only where they reach it,
/// strongest first, instead of every lamp lighting the whole floor; the picture stays the same.
void TileFace(engine::GameObject* block, engine::Vector3 size, engine::Vector3 inward);

} // namespace game::scene
