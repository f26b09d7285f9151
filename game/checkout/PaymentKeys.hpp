#pragma once

#include "engine/core/GameObject.hpp"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class Button;
} // namespace engine

namespace game {

class CashPaymentCheckout;

/// The keyboard on the payment panels, as a desktop player expects of a keypad.
///
/// Card panel: the digits (main row or number pad) and the decimal point ("." or ",") press the
/// keypad's keys, Backspace presses Del, Enter presses OK. Cash panel: the digits and the decimal
/// point type the amount to give back, which the panel gives as the fewest notes and coins of
/// the till (pressing their buttons, so the change flies out as when clicked); Backspace takes
/// back the last typed character; Enter presses OK. A click on a note or Reset starts the typing
/// over. Each press goes only where a click could (DesktopControls::Press); nothing is typed while
/// a text field has the keyboard or a screen takes the keys.
class PaymentKeys : public engine::Component {
public:
    engine::Ref<engine::GameObject> cardPanel;
    std::vector<std::pair<std::string, engine::Ref<engine::Button>>> cardKeys; ///< "0".."9" and "."
    engine::Ref<engine::Button> cardDelete;
    engine::Ref<engine::Button> cardOk;
    engine::Ref<engine::GameObject> cashPanel;
    engine::Ref<CashPaymentCheckout> cash;
    std::vector<std::pair<float, engine::Ref<engine::Button>>> notes; ///< the till's denominations
    engine::Ref<engine::Button> cashReset;
    engine::Ref<engine::Button> cashOk;

    FIELDS(cardPanel, cardKeys, cardDelete, cardOk, cashPanel, cash, notes, cashReset, cashOk)

    /// The amount typed on the cash panel so far ("" when none).
    const std::string& typed() const { return typed_; }

    void Update() override;

private:
    void TypeCard(char typed, bool erase, bool confirm);
    void TypeCash(char typed, bool erase, bool confirm);
    /// Gives back the typed amount from the till, largest notes first.
    void GiveTyped();

    std::string typed_;
    long long givenCents_ = -1; ///< what the typing gave back; another amount means a click came between
};

} // namespace game
