#include "game/interaction/EnableDisableEvents.hpp"

namespace game {

void EnableDisableEvents::OnEnable() {} // Not built yet.
void EnableDisableEvents::OnDisable() {} // Not built yet.
void EnableDisableEvents::ENABLE() {} // Not built yet.
void EnableDisableEvents::DISABLE() {} // Not built yet.

} // namespace game
