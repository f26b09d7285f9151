#include "game/checkout/CashPaymentCheckout.hpp"

namespace game {

void CashPaymentCheckout::SetUI(float /*recieved*/, float /*total*/) {} // Not built yet.
void CashPaymentCheckout::AddPayment(float /*give*/) {} // Not built yet.
void CashPaymentCheckout::ResetAll() {} // Not built yet.
void CashPaymentCheckout::CompletePayment() {} // Not built yet.

} // namespace game
