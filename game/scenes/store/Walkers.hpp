#pragma once

#include "game/scenes/StoreContent.hpp"

#include <vector>

namespace game {

class ManMovement;

namespace scene {

/// The passers-by outside the glass front: walkers on loops along the street side of the
/// pavement, clear of the door, under an object "Walkers" with their waypoints beside them.
std::vector<ManMovement*> BuildWalkers(const StoreLayout& layout);

} // namespace scene
} // namespace game
