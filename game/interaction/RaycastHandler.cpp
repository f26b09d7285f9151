#include "game/interaction/RaycastHandler.hpp"

namespace game {

void RaycastHandler::Update() {} // Not built yet.

} // namespace game
