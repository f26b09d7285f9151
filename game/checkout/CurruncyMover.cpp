#include "game/checkout/CurruncyMover.hpp"

namespace game {

void CurruncyMover::OnEnable() {} // Not built yet.

} // namespace game
