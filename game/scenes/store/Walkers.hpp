#pragma once

#include "game/scenes/StoreContent.hpp"

#include <vector>

namespace game {

class ManMovement;

namespace scene {

/// The passers-by outside the glass front: walkers on loops along the kerb side of the pavement,
/// east of the door and clear of the customers' places, under an object "Walkers" with their
/// waypoints beside them.
std::vector<ManMovement*> BuildWalkers(const StoreLayout& layout);

} // namespace scene
} // namespace game
