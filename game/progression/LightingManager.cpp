#include "game/progression/LightingManager.hpp"

namespace game {

namespace {
engine::Ref<LightingManager> instance; // empties by itself when the manager is destroyed
}

LightingManager* LightingManager::Instance() { return instance.get(); }

void LightingManager::Awake() { instance = this; }

} // namespace game
