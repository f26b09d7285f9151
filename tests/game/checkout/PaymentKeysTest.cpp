// The payment panels at the counter as a desktop player uses them: the keyboard types on the card
// keypad and gives change from the till, and the counter cannot be left while a payment is open.

#include "engine/core/Engine.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/checkout/CardPaymentCheckout.hpp"
#include "game/checkout/CashPaymentCheckout.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/SharedPref.hpp"
#include "tests/support/StoreFixture.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using namespace engine;
using namespace game;

namespace {

class PaymentKeys : public test::NamedStore {
protected:
    CheckoutHandler* counter() { return Find("Checkout Counter")->GetComponent<CheckoutHandler>(); }

    void Type(std::initializer_list<engine::Key> keys) {
        for (engine::Key key : keys) {
            input.QueueKey(key, true);
            engine.Frame();
            input.QueueKey(key, false);
            engine.Frame();
        }
    }
    std::string TextAt(std::string_view path) { return Find(path)->GetComponent<Text>()->text; }
    bool Interactable(std::string_view path) { return Find(path)->GetComponent<Button>()->interactable; }
};

TEST_F(PaymentKeys, TheKeyboardTypesOnTheCardKeypadAndEnterConfirms) {
    using K = engine::Key;
    const struct {
        std::initializer_list<K> keys;
        const char* shown;
    } cases[] = {
        {{K::Alpha3, K::Period, K::Alpha2, K::Alpha1}, "$3.21"},          // the main row
        {{K::Keypad3, K::KeypadPeriod, K::Keypad2, K::Keypad5}, "$3.25"}, // the number pad
        {{K::Alpha4, K::Comma, K::Alpha5}, "$4.5"},                       // a comma is a decimal point
        {{K::Alpha7, K::Alpha5, K::Backspace}, "$7"},                     // Backspace is Del
        {{K::Alpha1, K::E, K::Space}, "$1"},                              // other keys type nothing
    };
    GameObject* panel = Find("HUD/Card Panel");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        counter()->cardPaymentCheckout->SetUI(3.21f);
        panel->SetActive(true);
        engine.Frame();
        Type(c.keys);
        EXPECT_EQ(TextAt("HUD/Card Panel/Giving"), c.shown);
        EXPECT_TRUE(Interactable("HUD/Card Panel/OK"));
        panel->SetActive(false);
        engine.Frame();
    }

    // Enter presses OK: the panel closes and the sale in progress is booked with its total.
    counter()->isStarted = true;
    const float cash = Prefs::GetFloat(SharedPref::Cash, 100.0f);
    counter()->cardPaymentCheckout->SetUI(3.21f);
    panel->SetActive(true);
    engine.Frame();
    Type({K::Return});
    EXPECT_TRUE(panel->activeSelf()) << "nothing typed: OK cannot be pressed";
    Type({K::Alpha3, K::KeypadEnter});
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FLOAT_EQ(Prefs::GetFloat(SharedPref::Cash, 0.0f), cash + 3.21f);
    Type({K::Alpha9});
    EXPECT_EQ(TextAt("HUD/Card Panel/Giving"), "$3") << "a closed panel takes no keys";
}

TEST_F(PaymentKeys, TheKeyboardTypesTheChangeTheTillGivesBackAndEnterConfirms) {
    using K = engine::Key;
    GameObject* panel = Find("HUD/Cash Panel");
    counter()->cashPaymentCheckout->SetUI(17.0f, 3.21f); // change $13.79
    panel->SetActive(true);
    engine.Frame();
    Type({K::Alpha1, K::Alpha3, K::Period, K::Alpha7, K::Keypad9});
    EXPECT_EQ(TextAt("HUD/Cash Panel/Giving"), "$13.79");
    EXPECT_TRUE(Interactable("HUD/Cash Panel/OK"));
    Type({K::Alpha5, K::Period});
    EXPECT_EQ(TextAt("HUD/Cash Panel/Giving"), "$13.79") << "no third decimal, no second point";
    Type({K::Backspace});
    EXPECT_EQ(TextAt("HUD/Cash Panel/Giving"), "$13.70");
    EXPECT_FALSE(Interactable("HUD/Cash Panel/OK"));
    Type({K::Return});
    EXPECT_TRUE(panel->activeSelf()) << "not the exact change: OK cannot be pressed";

    // A note clicked between keys: the typing starts over.
    Find("HUD/Cash Panel/Give 1")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(TextAt("HUD/Cash Panel/Giving"), "$14.70");
    Type({K::Alpha2});
    EXPECT_EQ(TextAt("HUD/Cash Panel/Giving"), "$02.00");
    Type({K::Backspace});
    EXPECT_EQ(TextAt("HUD/Cash Panel/Giving"), "$00.00");

    counter()->isStarted = true; // a sale in progress, which the confirmation books
    const float cash = Prefs::GetFloat(SharedPref::Cash, 100.0f);
    Type({K::Keypad1, K::Keypad3, K::Comma, K::Keypad7, K::Keypad9, K::Return});
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FLOAT_EQ(Prefs::GetFloat(SharedPref::Cash, 0.0f), cash + 3.21f);
}

TEST_F(PaymentKeys, LeaveCounterIsGreyedOutWhileAPaymentPanelIsOpen) {
    GameObject* leave = Find("HUD/Leave Checkout Button");
    leave->SetActive(true);
    engine.Frame();
    Text* label = leave->GetComponentInChildren<Text>();
    const float alpha = label->color.a;
    ASSERT_TRUE(Interactable("HUD/Leave Checkout Button"));
    for (const char* path : {"HUD/Cash Panel", "HUD/Card Panel"}) {
        SCOPED_TRACE(path);
        Find(path)->SetActive(true);
        engine.Frame();
        EXPECT_FALSE(Interactable("HUD/Leave Checkout Button"));
        EXPECT_LT(label->color.a, alpha) << "its words are dimmed too";
        Find(path)->SetActive(false);
        engine.Frame();
        EXPECT_TRUE(Interactable("HUD/Leave Checkout Button"));
        EXPECT_FLOAT_EQ(label->color.a, alpha);
    }
}

} // namespace
