#include "game/checkout/PaymentMethodClicker.hpp"

namespace game {

void PaymentMethodClicker::Update() {} // Not built yet.

} // namespace game
