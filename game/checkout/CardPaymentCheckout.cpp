#include "game/checkout/CardPaymentCheckout.hpp"

namespace game {

void CardPaymentCheckout::SetUI(float /*total*/) {} // Not built yet.
void CardPaymentCheckout::AddPayment(const std::string& /*give*/) {} // Not built yet.
void CardPaymentCheckout::RemoveLast() {} // Not built yet.
void CardPaymentCheckout::ResetAll() {} // Not built yet.
void CardPaymentCheckout::CompletePayment() {} // Not built yet.

} // namespace game
