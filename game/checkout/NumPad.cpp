#include "game/checkout/NumPad.hpp"

namespace game {

void NumPad::Start() {} // Not built yet.
void NumPad::AddToChange() {} // Not built yet.

} // namespace game
