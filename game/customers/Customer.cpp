#include "game/customers/Customer.hpp"

namespace game {

void Customer::Start() {} // Not built yet.

engine::Task Customer::ChangePlayer() { co_return; } // Not built yet.

engine::Task Customer::SetDemands(ShelfParentHandler* /*parentHandler*/, CheckoutHandler* /*checkoutHandler*/) {
    co_return; // Not built yet.
}

void Customer::GoToCheckout(CheckoutHandler* /*checkoutHandler*/) {} // Not built yet.
void Customer::CompleteCheckout() {} // Not built yet.
bool Customer::HasArrived() const { return false; } // Not built yet.

} // namespace game
