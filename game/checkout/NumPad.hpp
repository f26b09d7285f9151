#pragma once

#include "engine/core/GameObject.hpp"

#include <string>

namespace game {

class CardPaymentCheckout;

/// One key of the card terminal.
class NumPad : public engine::Component {
public:
    std::string myString; ///< what the key types: a digit or "."
    engine::Ref<CardPaymentCheckout> paymentCheckout;

    FIELDS(myString, paymentCheckout)

    /// Adds AddToChange to the click event of the button on this object.
    void Start() override;
    /// paymentCheckout.AddPayment(myString).
    void AddToChange();
};

} // namespace game
