#pragma once

#include <vector>

namespace game {
class CheckoutHandler;
}

namespace game::scene {

struct StoreHud;

/// Wires the HUD's cash and card panels to `counter`: the payment components on the panels, a
/// denomination button per value of `denominations` (the layout's, in the HUD's order) that adds
/// to the change and brings that note or coin out of the till, the numeric keys of the card
/// terminal, and the panels' reset, OK and put-back buttons.
void WirePayments(const StoreHud& hud, CheckoutHandler* counter, const std::vector<float>& denominations);

} // namespace game::scene
