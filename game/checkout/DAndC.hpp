#pragma once

#include "engine/core/GameObject.hpp"

namespace game {

class CashPaymentCheckout;

/// One denomination button of the cash panel.
class DAndC : public engine::Component {
public:
    engine::Ref<CashPaymentCheckout> paymentCheckout;
    float myValue = 0.0f; ///< the denomination, in cash units

    FIELDS(paymentCheckout, myValue)

    /// Gives back one of this denomination: paymentCheckout.AddPayment(myValue).
    void AddToChange();
};

} // namespace game
