#include "game/progression/LightingManager.hpp"

namespace game {

LightingManager* LightingManager::Instance() { return nullptr; } // Not built yet.
void LightingManager::Awake() {} // Not built yet.

} // namespace game
