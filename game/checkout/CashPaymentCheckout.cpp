#include "game/checkout/CashPaymentCheckout.hpp"

#include "engine/core/Log.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/MoneyFormat.hpp"
#include "engine/audio/AudioSource.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"

#include <cmath>

namespace game {

namespace {

const engine::Color Red{1.0f, 0.0f, 0.0f, 1.0f};
const engine::Color Green{0.0f, 1.0f, 0.0f, 1.0f};

// Rounds to a whole number, halves to the even neighbour, whatever the floating-point mode.
template <class T>
T RoundHalfEven(T value) {
    const T down = std::floor(value);
    const T fraction = value - down;
    if (fraction > T(0.5)) return down + T(1);
    if (fraction < T(0.5)) return down;
    // A tie goes to the even neighbour: 2.5 has down = 2, which is even, and gives 2; 3.5 has down
    // = 3, which is odd, and gives 4.
    return std::fmod(down, T(2)) == T(0) ? down : down + T(1);
}

/// To cents in double precision, stored back as a float.
float CentsInDouble(double value) { return static_cast<float>(RoundHalfEven(value * 100.0) / 100.0); }
/// To cents in single precision.
float CentsInFloat(float value) { return RoundHalfEven(value * 100.0f) / 100.0f; }

void Show(const engine::Ref<engine::Text>& label, float value) {
    if (label) label->text = MoneyFormat::Dollars(value, "#00.00");
}

void Play(SoundName sound) {
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound(sound);
}

} // namespace

void CashPaymentCheckout::SetUI(float recievedAmount, float totalAmount) {
    Play(SoundName::CheckIn);
    recieved = CentsInDouble(recievedAmount);
    total = CentsInDouble(totalAmount);
    // Rounded again because subtracting floats can leave a tiny error: 20.00 less 7.35 has to be
    // stored as 12.65.
    change = CentsInDouble(recieved - total);
    Show(recievedTxt, recieved);
    Show(totalTxt, total);
    Show(changeTxt, change);

    giving = 0.0f;
    if (givingTxt) {
        givingTxt->text = "$00.00";
        givingTxt->color = Red;
    }
    if (ok) ok->interactable = false;
}

void CashPaymentCheckout::AddPayment(float give) {
    // Rounded after each addition, so small float errors cannot pile up and keep an exact sum from
    // matching the change.
    giving = CentsInFloat(giving + give);
    Show(givingTxt, giving);
    // Exact change only; too much stays disabled until the player starts over.
    const bool exact = giving == change;
    if (ok) ok->interactable = exact;
    if (givingTxt) givingTxt->color = exact ? Green : Red;
}

void CashPaymentCheckout::ResetAll() { SetUI(recieved, total); }

void CashPaymentCheckout::CompletePayment() {
    Play(SoundName::CheckOut);
    gameObject()->SetActive(false);
    // The booking credits the total.
    if (checkoutHandler)
        checkoutHandler->CompleteCheckout(total);
    else
        engine::Log::Warning("The cash panel has no counter to book the sale at; nothing is credited.");
}

} // namespace game
