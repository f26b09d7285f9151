#include "game/interaction/MaterialTransparencyOscillation.hpp"

namespace game {

void MaterialTransparencyOscillation::Start() {} // Not built yet.
void MaterialTransparencyOscillation::Update() {} // Not built yet.

} // namespace game
