#include "game/checkout/CheckoutHandler.hpp"

namespace game {

void CheckoutHandler::Update() {} // Not built yet.
void CheckoutHandler::CanPlaceAtCheckout(bool /*check*/) {} // Not built yet.
void CheckoutHandler::StartCheckout(PaymentState /*paymentState*/) {} // Not built yet.
void CheckoutHandler::AutoCheckProduct() {} // Not built yet.
void CheckoutHandler::disableSelectedItem() {} // Not built yet.
void CheckoutHandler::StartPayment() {} // Not built yet.
void CheckoutHandler::CompleteCheckout(float /*total*/) {} // Not built yet.
engine::Task CheckoutHandler::DelayOnNextdayBtn() { co_return; } // Not built yet.
void CheckoutHandler::CheckTouchOrMouse(engine::Vector2 /*screenPosition*/) {} // Not built yet.

} // namespace game
