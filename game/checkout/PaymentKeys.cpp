#include "game/checkout/PaymentKeys.hpp"

#include "engine/core/Engine.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "game/checkout/CashPaymentCheckout.hpp"
#include "game/frontend/DesktopControls.hpp"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

using engine::Input;
using engine::Key;

/// The digit or decimal point a key went down for this frame; 0 when none.
char TypedThisFrame() {
    for (int d = 0; d <= 9; ++d) {
        const Key row = static_cast<Key>(static_cast<int>(Key::Alpha0) + d);
        const Key pad = static_cast<Key>(static_cast<int>(Key::Keypad0) + d);
        if (Input::GetKeyDown(row) || Input::GetKeyDown(pad)) return static_cast<char>('0' + d);
    }
    // A comma is the decimal point on many keyboards, the Portuguese among them.
    if (Input::GetKeyDown(Key::Period) || Input::GetKeyDown(Key::Comma) || Input::GetKeyDown(Key::KeypadPeriod))
        return '.';
    return 0;
}

bool Open(const engine::GameObject* panel) {
    return panel && panel->activeInHierarchy() && engine::CanvasGroup::StateAt(panel).TakesInput();
}

long long Cents(float amount) { return std::llround(static_cast<double>(amount) * 100.0); }

} // namespace

void PaymentKeys::Update() {
    engine::Engine* engine = engine::Engine::Current();
    if (Input::keysTaken() || (engine && engine->GetService<engine::EventSystem>().focusedInputField())) return;
    if (!Open(cashPanel.get())) {
        typed_.clear();
        givenCents_ = -1;
    }
    const char typed = TypedThisFrame();
    const bool erase = Input::GetKeyDown(Key::Backspace);
    const bool confirm = Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::KeypadEnter);
    if (!typed && !erase && !confirm) return;
    if (Open(cardPanel.get()))
        TypeCard(typed, erase, confirm);
    else if (Open(cashPanel.get()))
        TypeCash(typed, erase, confirm);
}

void PaymentKeys::TypeCard(char typed, bool erase, bool confirm) {
    if (typed) {
        for (const auto& [label, key] : cardKeys)
            if (label.size() == 1 && label[0] == typed) DesktopControls::Press(key.get());
    }
    if (erase) DesktopControls::Press(cardDelete.get());
    if (confirm) DesktopControls::Press(cardOk.get());
}

void PaymentKeys::TypeCash(char typed, bool erase, bool confirm) {
    const CashPaymentCheckout* panel = cash.get();
    if (!panel) return;
    // A note clicked since the last key: the typing starts over from what the panel shows.
    if (givenCents_ >= 0 && Cents(panel->giving) != givenCents_) {
        typed_.clear();
        givenCents_ = -1;
    }
    if (typed) {
        const std::size_t point = typed_.find('.');
        const bool fits = typed_.size() < 7 && (typed != '.' || point == std::string::npos) &&
                          (point == std::string::npos || typed_.size() - point <= 2);
        if (fits) {
            typed_ += typed;
            GiveTyped();
        }
    }
    if (erase && !typed_.empty()) {
        typed_.pop_back();
        GiveTyped();
    }
    if (confirm) DesktopControls::Press(cashOk.get());
}

void PaymentKeys::GiveTyped() {
    DesktopControls::Press(cashReset.get());
    long long left = 0;
    const std::size_t point = typed_.find('.');
    const std::string whole = typed_.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : typed_.substr(point + 1);
    fraction.resize(2, '0');
    for (char c : whole) left = left * 10 + (c - '0');
    left = left * 100 + (fraction[0] - '0') * 10 + (fraction[1] - '0');

    std::vector<std::pair<long long, engine::Button*>> till;
    for (const auto& [value, button] : notes)
        if (Cents(value) > 0 && button) till.emplace_back(Cents(value), button.get());
    std::sort(till.begin(), till.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [value, button] : till)
        while (left >= value && DesktopControls::Press(button)) left -= value;
    givenCents_ = cash ? Cents(cash->giving) : -1;
}

} // namespace game
