#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CardPaymentCheckout.hpp"
#include "game/checkout/CashPaymentCheckout.hpp"
#include "game/customers/Customer.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "game/checkout/CardPaymentCheckout.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/checkout/NumPad.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace game;

namespace {

// The typed amount turns white once it can be confirmed and red while it cannot.
const Color White{1.0f, 1.0f, 1.0f, 1.0f};
const Color Red{1.0f, 0.0f, 0.0f, 1.0f};

// The captures are declared before the engine, so they exist before it starts and are destroyed
// after it.
class CardPanel : public testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;
    CardPaymentCheckout* panel = nullptr;
    Text* totalTxt = nullptr;
    Text* givingTxt = nullptr;
    Button* ok = nullptr;

    void SetUp() override {
        GameObject* root = GameObject::Create("CardPanel");
        panel = root->AddComponent<CardPaymentCheckout>();
        totalTxt = GameObject::Create("Total", root->transform())->AddComponent<Text>();
        givingTxt = GameObject::Create("Giving", root->transform())->AddComponent<Text>();
        ok = GameObject::Create("Ok", root->transform())->AddComponent<Button>();
        panel->totalTxt = totalTxt;
        panel->givingTxt = givingTxt;
        panel->ok = ok;
    }

    void Type(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) panel->AddPayment(key);
    }
};

TEST_F(CardPanel, SetUpShowsTheTotalWithOneLeadingDigitAndRestsTheTypedText) {
    givingTxt->color = White;
    panel->SetUI(0.5f);
    EXPECT_EQ(totalTxt->text, "$0.50");
    EXPECT_EQ(givingTxt->text, "$0.00");
    EXPECT_FALSE(ok->interactable);
    EXPECT_EQ(givingTxt->color, White); // the colour is left as it was
    EXPECT_FLOAT_EQ(panel->total, 0.5f);
    // The float nearest to 12.345 lies slightly above it, so the shown cents round up to 12.35
    // while the field keeps the unrounded value.
    panel->SetUI(12.345f);
    EXPECT_EQ(totalTxt->text, "$12.35");
    EXPECT_FLOAT_EQ(panel->total, 12.345f); // stored as passed, not rounded
}

// One row of the typing table: the keys pressed after SetUI and the state they must leave behind.
// The expected colour follows from the two flags.
struct TypingCase {
    std::vector<std::string> keys;
    const char* shown;
    bool confirm;
    bool recoloured = true; ///< false when every key was ignored: the colour stays as it was
};

class CardTyping : public CardPanel, public testing::WithParamInterface<TypingCase> {};

TEST_P(CardTyping, KeysBuildTheAmountAndConfirmNeedsANonZeroDigit) {
    const TypingCase& c = GetParam();
    // Grey is neither of the panel's own colours, so a label that was never recoloured can be told
    // from one set to white or red.
    const Color before{0.5f, 0.5f, 0.5f, 1.0f};
    givingTxt->color = before;
    panel->SetUI(10.0f);
    Type(c.keys);
    EXPECT_EQ(givingTxt->text, c.shown);
    EXPECT_EQ(ok->interactable, c.confirm);
    // Ignored keys keep the grey; otherwise the colour follows the button. Typing "0" gives red,
    // and "0", ".", "5" gives white.
    EXPECT_EQ(givingTxt->color, !c.recoloured ? before : c.confirm ? White : Red);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CardTyping,
    testing::Values(TypingCase{{"."}, "$0.00", false, false},                   // "." from rest is ignored
                    TypingCase{{"0"}, "$0", false},                             // a zero is no amount
                    TypingCase{{"0", "."}, "$0.", false},                       //
                    TypingCase{{"0", ".", "5"}, "$0.5", true},                  //
                    TypingCase{{"1", "2", ".", "3", "4"}, "$12.34", true},      //
                    TypingCase{{"1", "2", ".", "3", "4", "5"}, "$12.345", true}, // seven characters
                    TypingCase{{"1", "2", ".", "3", "4", "5", "6"}, "$12.345", true}, // then every key is ignored
                    TypingCase{{"9", "9", "9", "9", "9", "9", "9"}, "$999999", true},
                    TypingCase{{"1", ".", "2", "."}, "$1.2", true},              // a second "." is ignored
                    TypingCase{{"0", "0", "0"}, "$000", false}),
    [](const testing::TestParamInfo<TypingCase>& param) {
        std::string name = "Typed"; // the keys in order, "p" for the point: "Typed12p34"
        for (const std::string& key : param.param.keys) name += key == "." ? "p" : key;
        return name;
    });

TEST_F(CardPanel, DeletingDropsTheLastKeyAndFallsBackToTheRestingText) {
    panel->SetUI(10.0f);
    Type({"5"});
    ASSERT_TRUE(ok->interactable);
    panel->RemoveLast();
    EXPECT_EQ(givingTxt->text, "$0.00");
    EXPECT_FALSE(ok->interactable);
    EXPECT_EQ(givingTxt->color, Red);

    // The last deletion left the text red, so white is set by hand to reveal whether an empty
    // deletion recolours it.
    givingTxt->color = White;
    panel->RemoveLast(); // nothing to delete: nothing changes, not even the colour
    EXPECT_EQ(givingTxt->text, "$0.00");
    EXPECT_EQ(givingTxt->color, White);

    Type({"1", "0"});
    panel->RemoveLast();
    EXPECT_EQ(givingTxt->text, "$1");
    EXPECT_TRUE(ok->interactable);
    // The text grows from "$1" to "$10." and two deletions bring it back, so the point is removed
    // like any digit.
    Type({"0", "."});
    panel->RemoveLast();
    panel->RemoveLast();
    EXPECT_EQ(givingTxt->text, "$1");
}

TEST_F(CardPanel, ResetAllStartsTheTypingOverWithTheStoredTotal) {
    panel->SetUI(7.25f);
    Type({"3", "3"});
    // Emptying the label first proves that ResetAll writes the total again from the stored value.
    totalTxt->text.clear();
    panel->ResetAll();
    EXPECT_EQ(givingTxt->text, "$0.00");
    EXPECT_EQ(totalTxt->text, "$7.25");
    EXPECT_FALSE(ok->interactable);
}

TEST_F(CardPanel, KeysTypeThroughTheirButtonsOnceStarted) {
    std::vector<NumPad*> keys;
    for (const char* text : {"4", ".", "2"}) {
        GameObject* key = GameObject::Create(std::string("Key") + text, panel->transform());
        key->AddComponent<Button>();
        NumPad* pad = key->AddComponent<NumPad>();
        pad->myString = text;
        pad->paymentCheckout = panel;
        keys.push_back(pad);
    }
    panel->SetUI(3.0f);
    // The buttons do nothing before Start has run, so one frame must pass between setting the
    // pads' fields and the first click.
    engine.Frame(); // Start wires the clicks
    for (NumPad* key : keys) key->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(givingTxt->text, "$4.2");
    EXPECT_TRUE(ok->interactable);
}

TEST_F(CardPanel, ConfirmCreditsTheSaleTotalNotTheTypedAmountAndHidesThePanel) {
    // A counter in the middle of a sale with nobody in the queue: booking it clears the sale.
    CheckoutHandler* counter = GameObject::Create("Counter")->AddComponent<CheckoutHandler>();
    counter->customerPositions.resize(4);
    counter->isStarted = true;
    panel->checkoutHandler = counter;

    panel->SetUI(12.34f);
    // Typing 99 against a total of 12.34 keeps the two amounts far apart, so crediting the wrong
    // one would show.
    Type({"9", "9"});
    panel->CompletePayment();
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", -1.0f), 100.0f + 12.34f); // no saved cash yet: 100 + total
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_FALSE(counter->isStarted);
    EXPECT_EQ(givingTxt->color, White);

    // The next card sale starts from the resting text, still white until a key is typed.
    counter->isStarted = true;
    // Confirming hid the panel and ended the sale, so both are switched on again by hand before
    // the second round.
    panel->gameObject()->SetActive(true);
    panel->SetUI(1.0f);
    EXPECT_EQ(givingTxt->text, "$0.00");
    EXPECT_EQ(givingTxt->color, White);
    Type({"1"});
    panel->CompletePayment();
    // The second sale adds to the saved cash: 112.34 + 1 = 113.34.
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", -1.0f), 100.0f + 12.34f + 1.0f);
}

} // namespace
