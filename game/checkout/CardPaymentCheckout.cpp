#include "game/checkout/CardPaymentCheckout.hpp"

#include "engine/core/Log.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/MoneyFormat.hpp"

namespace game {

namespace {

constexpr const char* Resting = "$0.00"; // nothing typed yet
constexpr std::size_t MaxTypedChars = 7; // "$" included

const engine::Color White{1.0f, 1.0f, 1.0f, 1.0f};
const engine::Color Red{1.0f, 0.0f, 0.0f, 1.0f};

} // namespace

void CardPaymentCheckout::SetUI(float totalAmount) {
    total = totalAmount;
    if (totalTxt) totalTxt->text = MoneyFormat::Dollars(total, "#0.00");
    if (ok) ok->interactable = false;
    if (givingTxt) givingTxt->text = Resting;
}

void CardPaymentCheckout::AddPayment(const std::string& give) {
    if (!givingTxt) {
        engine::Log::Warning("The card panel has no label for the typed amount; the key is ignored.");
        return;
    }
    std::string typed = givingTxt->text;
    if (give == "." && typed.find('.') != std::string::npos) return;
    // Tested before the key is added: "$123.4" has six characters and takes one more, "$123.45"
    // has seven and takes none.
    if (typed.size() >= MaxTypedChars) return;

    if (typed.empty()) {
        typed = Resting;
    } else if (typed == Resting) {
        if (give == ".") return;
        // The first digit replaces the resting text: "5" on "$0.00" gives "$5".
        typed = "$";
    }
    typed += give;
    givingTxt->text = typed;
    UpdateConfirm();
}

void CardPaymentCheckout::RemoveLast() {
    if (!givingTxt) return;
    std::string typed = givingTxt->text;
    if (typed == Resting) return;
    if (!typed.empty()) typed.pop_back();
    // Deleting the 5 of "$5" leaves a bare "$", which becomes the resting text again.
    if (typed == "$" || typed.empty()) typed = Resting;
    givingTxt->text = typed;
    UpdateConfirm();
}

void CardPaymentCheckout::ResetAll() { SetUI(total); }

void CardPaymentCheckout::CompletePayment() {
    gameObject()->SetActive(false);
    // The typed amount is never compared with the total: the total is what the booking credits.
    if (checkoutHandler)
        checkoutHandler->CompleteCheckout(total);
    else
        engine::Log::Warning("The card panel has no counter to book the sale at; nothing is credited.");
}

void CardPaymentCheckout::UpdateConfirm() {
    // "$0.0" has no digit above 0 and cannot be confirmed; "$0.05" can.
    const bool hasAmount = givingTxt && givingTxt->text.find_first_of("123456789") != std::string::npos;
    if (ok) ok->interactable = hasAmount;
    if (givingTxt) givingTxt->color = hasAmount ? White : Red;
}

} // namespace game
