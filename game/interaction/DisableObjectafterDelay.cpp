#include "game/interaction/DisableObjectafterDelay.hpp"

namespace game {

void DisableObjectafterDelay::OnEnable() {} // Not built yet.

} // namespace game
