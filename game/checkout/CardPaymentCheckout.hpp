#pragma once

#include "engine/core/GameObject.hpp"

#include <string>

namespace engine {
class Button;
class Text;
} // namespace engine

namespace game {

class CheckoutHandler;

/// The card terminal: the player types an amount on a keypad and confirms; the sale total is credited.
class CardPaymentCheckout : public engine::Component {
public:
    engine::Ref<engine::Text> totalTxt;  ///< sale total
    engine::Ref<engine::Text> givingTxt; ///< the typed amount; also its only store ("$0.00" when nothing typed)
    float total = 0.0f;                  ///< as the counter passed it, not rounded
    engine::Ref<engine::Button> ok;      ///< confirm
    engine::Ref<CheckoutHandler> checkoutHandler;

    FIELDS(totalTxt, givingTxt, total, ok, checkoutHandler)

    /// Shows `total`, resets the typed text to "$0.00" and disables ok.
    void SetUI(float total);
    /// A key ("0".."9" or "."): appends it unless that would make the text invalid.
    void AddPayment(const std::string& give);
    /// The delete key: drops the last typed character.
    void RemoveLast();
    /// SetUI with the stored total.
    void ResetAll();
    /// Confirms: credits "Cash" with the total, hides the panel and books the sale at the counter.
    void CompletePayment();

private:
    /// ok is interactable exactly when the typed text holds a digit 1 to 9; the text white then, else red.
    void UpdateConfirm();
};

} // namespace game
