#pragma once

#include "engine/core/GameObject.hpp"

namespace engine {
class Button;
class Text;
} // namespace engine

namespace game {

class CheckoutHandler;

/// The cash panel: the player gives back the exact change, then confirms.
class CashPaymentCheckout : public engine::Component {
public:
    engine::Ref<engine::Text> recievedTxt; ///< amount handed over
    engine::Ref<engine::Text> totalTxt;    ///< sale total
    engine::Ref<engine::Text> changeTxt;   ///< change due
    engine::Ref<engine::Text> givingTxt;   ///< given back so far
    float recieved = 0.0f; ///< handed over, rounded to cents
    float total = 0.0f;    ///< sale total, rounded to cents
    float change = 0.0f;   ///< recieved - total, rounded to cents
    float giving = 0.0f;   ///< given back so far, rounded to cents
    engine::Ref<engine::Button> ok; ///< confirm; interactable only while giving == change
    engine::Ref<CheckoutHandler> checkoutHandler;

    FIELDS(recievedTxt, totalTxt, changeTxt, givingTxt, recieved, total, change, giving, ok, checkoutHandler)

    /// Fills the panel for a customer handing over `recieved` for a sale of `total`; giving starts at 0.
    void SetUI(float recieved, float total);
    /// Adds one denomination to the amount given back; enables ok exactly when it equals the change.
    void AddPayment(float give);
    /// Starts the giving over (SetUI with the stored amounts).
    void ResetAll();
    /// Confirms: hides the panel, books the sale at the counter and credits "Cash" with the total.
    void CompletePayment();
};

} // namespace game
