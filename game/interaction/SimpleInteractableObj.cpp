#include "game/interaction/SimpleInteractableObj.hpp"

namespace game {

void SimpleInteractableObj::Interact() {} // Not built yet.
void SimpleInteractableObj::NonInteract() {} // Not built yet.

} // namespace game
