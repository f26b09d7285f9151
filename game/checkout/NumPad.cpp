/*
 * Turns a click on a terminal key into text for the card panel. Start must run first, since it
 * connects the button to AddToChange; a missing button or panel only logs a warning.
 */
#include "game/checkout/NumPad.hpp"

#include "engine/core/Log.hpp"
#include "engine/ui/Selectable.hpp"
#include "game/checkout/CardPaymentCheckout.hpp"

namespace game {

void NumPad::Start() {
    auto* button = GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Warning(name() + " is a keypad key without a button; it cannot be pressed.");
        return;
    }
    button->onClick.AddListener([this] { AddToChange(); });
}

void NumPad::AddToChange() {
    if (!paymentCheckout) {
        engine::Log::Warning(name() + " has no card panel to type on.");
        return;
    }
    paymentCheckout->AddPayment(myString);
}

} // namespace game
