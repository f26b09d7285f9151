#include "game/progression/XPManager.hpp"

namespace game {

void XPManager::Start() {} // Not built yet.
void XPManager::GainXP(int /*xp*/) {} // Not built yet.
void XPManager::RecomputeLevel() {} // Not built yet.
void XPManager::RefreshHUD() {} // Not built yet.
void XPManager::Save() {} // Not built yet.

} // namespace game
