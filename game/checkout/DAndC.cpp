#include "game/checkout/DAndC.hpp"

namespace game {

void DAndC::AddToChange() {} // Not built yet.

} // namespace game
