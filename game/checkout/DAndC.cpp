/*
 * Hands a button's denomination to the cash panel as change, or only logs a warning without a
 * panel.
 */
#include "game/checkout/DAndC.hpp"

#include "engine/core/Log.hpp"
#include "game/checkout/CashPaymentCheckout.hpp"

namespace game {

void DAndC::AddToChange() {
    if (!paymentCheckout) {
        engine::Log::Warning(name() + " has no cash panel to give change on.");
        return;
    }
    paymentCheckout->AddPayment(myValue);
}

} // namespace game
