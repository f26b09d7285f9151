#include "game/scenes/store/PaymentWiring.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/checkout/CardPaymentCheckout.hpp"
#include "game/checkout/CashPaymentCheckout.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/checkout/CurrencyPoolingSystem.hpp"
#include "game/checkout/DAndC.hpp"
#include "game/checkout/NumPad.hpp"
#include "game/checkout/PaymentKeys.hpp"
#include "game/frontend/DisabledWhileOpen.hpp"
#include "game/scenes/StoreHud.hpp"

namespace game::scene {

using engine::GameObject;

void WirePayments(const StoreHud& hud, CheckoutHandler* counter, const std::vector<float>& denominations) {
    auto* pool = counter->gameObject()->GetComponentInChildren<CurrencyPoolingSystem>();

    auto* cash = hud.cashPanel->AddComponent<CashPaymentCheckout>();
    cash->recievedTxt = hud.cashRecieved;
    cash->totalTxt = hud.cashTotal;
    cash->changeTxt = hud.cashChange;
    cash->givingTxt = hud.cashGiving;
    cash->ok = hud.cashOk;
    cash->checkoutHandler = counter;
    counter->cashPaymentCheckout = cash;
    for (std::size_t i = 0; i < hud.denominations.size(); ++i) {
        engine::Button* button = hud.denominations[i];
        auto* denomination = button->gameObject()->AddComponent<DAndC>();
        denomination->paymentCheckout = cash;
        denomination->myValue = denominations[i];
        button->onClick.AddPersistentListener(denomination, &DAndC::AddToChange);
        const int index = static_cast<int>(i);
        button->onClick.AddPersistentListener(pool, [index](engine::Object* target) {
            static_cast<CurrencyPoolingSystem*>(target)->GenerateSelectCurrency(index);
        });
    }
    hud.cashReset->onClick.AddPersistentListener(cash, &CashPaymentCheckout::ResetAll);
    hud.cashReset->onClick.AddPersistentListener(pool, &CurrencyPoolingSystem::ResetAllCurrency);
    hud.cashOk->onClick.AddPersistentListener(cash, &CashPaymentCheckout::CompletePayment);
    hud.cashOk->onClick.AddPersistentListener(pool, &CurrencyPoolingSystem::CurrencyBackMoveAfterBilling);
    // Closed unsettled: the change goes back to the till, and the customer holds the payment out
    // again, so a tap on it opens the panel afresh.
    auto putBack = [](engine::Object* target) { static_cast<CheckoutHandler*>(target)->PutBackPayment(); };
    auto hide = [](engine::Object* target) { static_cast<GameObject*>(target)->SetActive(false); };
    hud.cashPutBack->onClick.AddPersistentListener(cash, &CashPaymentCheckout::ResetAll);
    hud.cashPutBack->onClick.AddPersistentListener(pool, &CurrencyPoolingSystem::ResetAllCurrency);
    hud.cashPutBack->onClick.AddPersistentListener(hud.cashPanel, hide);
    hud.cashPutBack->onClick.AddPersistentListener(counter, putBack);

    auto* card = hud.cardPanel->AddComponent<CardPaymentCheckout>();
    card->totalTxt = hud.cardTotal;
    card->givingTxt = hud.cardGiving;
    card->ok = hud.cardOk;
    card->checkoutHandler = counter;
    counter->cardPaymentCheckout = card;
    for (const auto& [typed, button] : hud.keys) {
        auto* key = button->gameObject()->AddComponent<NumPad>();
        key->myString = typed;
        key->paymentCheckout = card;
    }
    hud.cardDelete->onClick.AddPersistentListener(card, &CardPaymentCheckout::RemoveLast);
    hud.cardReset->onClick.AddPersistentListener(card, &CardPaymentCheckout::ResetAll);
    hud.cardOk->onClick.AddPersistentListener(card, &CardPaymentCheckout::CompletePayment);
    hud.cardPutBack->onClick.AddPersistentListener(card, &CardPaymentCheckout::ResetAll);
    hud.cardPutBack->onClick.AddPersistentListener(hud.cardPanel, hide);
    hud.cardPutBack->onClick.AddPersistentListener(counter, putBack);

    // The keyboard types on whichever payment panel is open.
    auto* keys = GameObject::Create("Payment Keys")->AddComponent<PaymentKeys>();
    keys->cardPanel = hud.cardPanel;
    for (const auto& [typed, button] : hud.keys) keys->cardKeys.emplace_back(typed, button);
    keys->cardDelete = hud.cardDelete;
    keys->cardOk = hud.cardOk;
    keys->cashPanel = hud.cashPanel;
    keys->cash = cash;
    for (std::size_t i = 0; i < hud.denominations.size() && i < denominations.size(); ++i)
        keys->notes.emplace_back(denominations[i], hud.denominations[i]);
    keys->cashReset = hud.cashReset;
    keys->cashOk = hud.cashOk;

    // With a payment in hand the counter cannot be left: the button shows it, greyed out.
    auto* leave = GameObject::Create("Leave Counter Guard")->AddComponent<DisabledWhileOpen>();
    leave->button = hud.leaveCheckout;
    leave->panels = {hud.cashPanel, hud.cardPanel};
}

} // namespace game::scene
