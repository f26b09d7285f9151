/*
 * Tests the cash payment panel and the till whose notes and coins fly onto the counter, each with
 * its own fixture. The panel compares the change owed, received minus total, with what has been
 * given so far, and allows confirming when the two match to the cent. The till hands out pooled
 * objects by tag index, flies them from a spawn point to a spot and later sweeps them back. Its
 * tests advance the engine by fractions of a second, so they depend on the flight and sweep
 * timings.
 */
#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CardPaymentCheckout.hpp"
#include "game/checkout/CashPaymentCheckout.hpp"
#include "game/customers/Customer.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "game/checkout/CashPaymentCheckout.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/checkout/CurrencyPoolingSystem.hpp"
#include "game/checkout/CurruncyMover.hpp"
#include "game/checkout/DAndC.hpp"
#include "engine/audio/AudioSource.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace game;

namespace {

// Green stands for exact change, red for too little as well as too much.
const Color Green{0.0f, 1.0f, 0.0f, 1.0f};
const Color Red{1.0f, 0.0f, 0.0f, 1.0f};

class CashPanel : public testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;
    CashPaymentCheckout* panel = nullptr;
    Text* recievedTxt = nullptr;
    Text* totalTxt = nullptr;
    Text* changeTxt = nullptr;
    Text* givingTxt = nullptr;
    Button* ok = nullptr;

    // Labels become children of the panel, so the panel must exist before the first call.
    Text* Label(const char* name) {
        return GameObject::Create(name, panel->transform())->AddComponent<Text>();
    }

    void SetUp() override {
        panel = GameObject::Create("CashPanel")->AddComponent<CashPaymentCheckout>();
        panel->recievedTxt = recievedTxt = Label("Recieved");
        panel->totalTxt = totalTxt = Label("Total");
        panel->changeTxt = changeTxt = Label("Change");
        panel->givingTxt = givingTxt = Label("Giving");
        panel->ok = ok = GameObject::Create("Ok", panel->transform())->AddComponent<Button>();
    }

    // Makes a button worth the given value. Tests call its AddToChange directly, so no frame has
    // to pass before it can be pressed.
    DAndC* Denomination(float value) {
        DAndC* button = GameObject::Create("Denomination", panel->transform())->AddComponent<DAndC>();
        button->paymentCheckout = panel;
        button->myValue = value;
        return button;
    }

    // Call this before the first action whose sounds Playing is to count.
    static void HearSounds() { SoundManager::Instance()->UseGeneratedSounds(); }
    /// Effects started and not yet over: each plays on a child of the sound manager named after it.
    static int Playing(const std::string& sound) {
        Transform* sounds = SoundManager::Instance()->transform();
        int count = 0;
        for (int i = 0; i < sounds->childCount(); ++i)
            if (sounds->GetChild(i)->gameObject()->name == sound) ++count;
        return count;
    }

    // Button and colour must change together, so both are checked against the one flag.
    void ExpectConfirm(bool enabled) {
        EXPECT_EQ(ok->interactable, enabled);
        EXPECT_EQ(givingTxt->color, enabled ? Green : Red);
    }
};

TEST_F(CashPanel, SetUpShowsTheAmountsWithTwoLeadingDigitsAndNothingGiven) {
    panel->SetUI(22.0f, 12.34f);
    EXPECT_EQ(recievedTxt->text, "$22.00");
    EXPECT_EQ(totalTxt->text, "$12.34");
    // 22.00 - 12.34 = 9.66, padded to two digits before the point.
    EXPECT_EQ(changeTxt->text, "$09.66");
    EXPECT_EQ(givingTxt->text, "$00.00");
    EXPECT_FLOAT_EQ(panel->change, 9.66f);
    EXPECT_EQ(panel->giving, 0.0f);
    ExpectConfirm(false);

    panel->SetUI(15.0f, 7.5f);
    EXPECT_EQ(totalTxt->text, "$07.50");
    EXPECT_EQ(changeTxt->text, "$07.50");
}

TEST_F(CashPanel, SetUpRoundsToCentsWithHalvesToEven) {
    // Two ties are needed to pin the rule down: 212.5 cents goes down to 212 and 237.5 goes up to
    // 238. Rounding halves upward would turn the first into 2.13, and rounding them down would
    // turn the second into 2.37.
    panel->SetUI(20.0f, 2.125f); // exactly halfway in binary: goes to the even cent
    EXPECT_FLOAT_EQ(panel->total, 2.12f);
    panel->SetUI(20.0f, 2.375f);
    EXPECT_FLOAT_EQ(panel->total, 2.38f);
    EXPECT_FLOAT_EQ(panel->change, 17.62f);
}

TEST_F(CashPanel, ExactChangeInAnyOrderEnablesConfirmAndOneMorePressDisablesIt) {
    // Each order adds up to 9.66. Float sums depend on the order of their terms, so the match must
    // hold whichever way the rounding errors fall.
    const std::vector<std::vector<float>> orders = {
        {5.0f, 2.0f, 2.0f, 0.5f, 0.1f, 0.05f, 0.01f},
        {0.01f, 0.05f, 0.1f, 0.5f, 2.0f, 2.0f, 5.0f},
        {2.0f, 0.05f, 5.0f, 0.01f, 2.0f, 0.1f, 0.5f},
    };
    for (const auto& order : orders) {
        // SetUI also clears what was given, so each order starts from zero.
        panel->SetUI(22.0f, 12.34f);
        for (std::size_t i = 0; i < order.size(); ++i) {
            Denomination(order[i])->AddToChange();
            // True for the seventh press alone: all the partial sums before it fall short of 9.66.
            ExpectConfirm(i + 1 == order.size());
        }
        EXPECT_EQ(givingTxt->text, "$09.66");
        // One cent too much disables the button again, so the comparison is for equality and not
        // for enough.
        panel->AddPayment(0.01f);
        ExpectConfirm(false);
        EXPECT_EQ(givingTxt->text, "$09.67");
    }
}

TEST_F(CashPanel, GivingIsRoundedAfterEveryPressSoTenDimesMakeADollar) {
    panel->SetUI(13.0f, 12.0f);
    // Ten unrounded additions of 0.1f end slightly above 1, which would miss the change of exactly
    // 1.00.
    for (int i = 0; i < 10; ++i) panel->AddPayment(0.1f);
    EXPECT_EQ(givingTxt->text, "$01.00");
    ExpectConfirm(true);
}

TEST_F(CashPanel, ResetAllStartsOverAndPlaysCheckInAgain) {
    HearSounds();
    panel->SetUI(25.0f, 12.34f);
    EXPECT_EQ(Playing("CheckIn"), 1);
    panel->AddPayment(10.0f);
    panel->ResetAll();
    // No time passes between the two, so the first effect is still playing and the count rises to
    // 2.
    EXPECT_EQ(Playing("CheckIn"), 2);
    EXPECT_EQ(givingTxt->text, "$00.00");
    EXPECT_EQ(panel->giving, 0.0f);
    EXPECT_FLOAT_EQ(panel->change, 12.66f);
    ExpectConfirm(false);
}

TEST_F(CashPanel, ConfirmHidesThePanelBooksTheSaleAndCreditsTheTotal) {
    CheckoutHandler* counter = GameObject::Create("Counter")->AddComponent<CheckoutHandler>();
    counter->customerPositions.resize(4);
    counter->isStarted = true;
    panel->checkoutHandler = counter;
    HearSounds();

    panel->SetUI(22.0f, 12.34f);
    panel->AddPayment(9.66f);
    panel->CompletePayment();
    EXPECT_EQ(Playing("CheckOut"), 1);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_FALSE(counter->isStarted);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", -1.0f), 112.34f); // no saved cash yet: 100 + 12.34

    // A saved amount replaces the starting 100, so the second sale gives 50 + 10 = 60.
    Prefs::SetFloat("Cash", 50.0f);
    counter->isStarted = true;
    // No change is given in this round; the credit comes from the total alone.
    panel->SetUI(20.0f, 10.0f);
    panel->CompletePayment();
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", -1.0f), 60.0f);
}

// The till: pools of notes and coins that fly onto the counter.
class Till : public testing::Test {
protected:
    LogCapture log;
    Engine engine;
    CurrencyPoolingSystem* till = nullptr;
    GameObject* noteTemplate = nullptr;
    GameObject* coinTemplate = nullptr;

    Transform* Spot(const char* name, Vector3 at) {
        Transform* spot = GameObject::Create(name)->transform();
        spot->SetPosition(at);
        return spot;
    }

    void SetUp() override {
        // The shown pieces are turned by a random angle, so a fixed seed keeps the runs alike.
        Random::InitState(7);
        noteTemplate = GameObject::Create("Note");
        noteTemplate->AddComponent<CurruncyMover>();
        // The templates are switched off so that they do not appear in the scene themselves.
        noteTemplate->SetActive(false);
        coinTemplate = GameObject::Create("Coin");
        coinTemplate->AddComponent<CurruncyMover>()->Coin = true;
        coinTemplate->SetActive(false);

        GameObject* root = GameObject::Create("Till");
        root->SetActive(false); // the pools are built when it first becomes active
        till = root->AddComponent<CurrencyPoolingSystem>();
        till->pools = {Pool{"Ten", noteTemplate, 3}, Pool{"Cent", coinTemplate, 2}};
        // GenerateSelectCurrency takes an index into this list. The third tag has no pool on
        // purpose, which lets a test reach the warning through an index.
        till->tags = {"Ten", "Cent", "Nothing"};
        // The places differ along separate axes, so a position tells where a piece is: height 1 at
        // the spawn, x 1 or 2 on a note spot, z 3 on the coin spot and x 5 after a sweep.
        till->SpawnPosition = Spot("Spawn", {0, 1, 0});
        till->currencymoveBackPos = Spot("Back", {5, 0, 0});
        till->NoteMovingPosList = {Spot("Note0", {1, 0, 0}), Spot("Note1", {2, 0, 0})};
        till->CoinMovingPosList = {Spot("Coin0", {0, 0, 3})};
        // Activation comes last because the pools are built from the fields set above.
        root->SetActive(true);
        engine.Frame();
    }
};

TEST_F(Till, PoolsAreBuiltInactiveUnderTheTill) {
    EXPECT_EQ(CurrencyPoolingSystem::instance(), till);
    ASSERT_EQ(till->poolDictionary.size(), 2u);
    ASSERT_EQ(till->poolDictionary["Ten"].size(), 3u);
    for (const auto& note : till->poolDictionary["Ten"]) {
        EXPECT_FALSE(note->activeSelf());
        EXPECT_EQ(note->transform()->parent(), till->transform());
    }
}

TEST_F(Till, EachShownNoteOrCoinFliesToItsFirstSpotsOnly) {
    for (int i = 0; i < 3; ++i) till->GenerateSelectCurrency(0);
    till->GenerateSelectCurrency(1);
    ASSERT_EQ(till->SpawningOBject.size(), 4u);
    // A flight is still under way after 0.5 s but over by 1.2 s, so the pieces are at rest here.
    engine.RunFor(1.2);
    for (int i = 0; i < 3; ++i) { // two note spots: only the first is ever used
        const Vector3 at = till->SpawningOBject[static_cast<std::size_t>(i)]->transform()->position();
        EXPECT_NEAR(at.x, 1.0f, 1e-4f);
        EXPECT_NEAR(at.y, 0.0f, 1e-4f);
    }
    EXPECT_NEAR(till->SpawningOBject[3]->transform()->position().z, 3.0f, 1e-4f); // the one coin spot
    for (const auto& shown : till->SpawningOBject) {
        const Vector3 angles = math::EulerAngles(shown->transform()->rotation());
        // Brings the angle into the range around zero before comparing: 330 becomes -30, which
        // lies within the 45 degrees allowed either way.
        const float turn = angles.z > 180.0f ? angles.z - 360.0f : angles.z;
        EXPECT_GE(turn, -45.01f);
        EXPECT_LE(turn, 45.01f);
    }
}

TEST_F(Till, AFourthNoteFromAPoolOfThreeRecyclesTheFirstAndStartsItsFlightAnew) {
    for (int i = 0; i < 3; ++i) till->GenerateSelectCurrency(0);
    engine.RunFor(1.2);
    // With all three notes handed out, the pool goes round to its oldest. The list then holds the
    // same object twice, at index 0 and index 3.
    till->GenerateSelectCurrency(0);
    ASSERT_EQ(till->SpawningOBject.size(), 4u);
    EXPECT_EQ(till->SpawningOBject[3], till->SpawningOBject[0]);
    EXPECT_EQ(till->SpawningOBject[3]->transform()->position(), Vector3(0, 1, 0)); // back at the spawn point
    // Halfway through, x must lie strictly between the spawn at 0 and the spot at 1.
    engine.RunFor(0.5);
    EXPECT_GT(till->SpawningOBject[3]->transform()->position().x, 0.0f);
    EXPECT_LT(till->SpawningOBject[3]->transform()->position().x, 1.0f); // flying again, linearly
}

TEST_F(Till, AnUnknownTagWarnsAndShowsNothing) {
    EXPECT_EQ(till->SpownFromPool("Fifty", Vector3(0.0f), Quaternion(1, 0, 0, 0)), nullptr);
    EXPECT_TRUE(log.Contains("pool with tag   Fifty  Does not exist"));
    // Index 2 names a tag without a pool and warns; index 9 lies beyond the list and must simply
    // show nothing.
    till->GenerateSelectCurrency(2);
    EXPECT_TRUE(log.Contains("pool with tag   Nothing  Does not exist"));
    till->GenerateSelectCurrency(9); // no tag at all for that index
    EXPECT_TRUE(till->SpawningOBject.empty());
}

TEST_F(Till, SweepingMovesEachAwayInTurnThenHidesThemAll) {
    till->GenerateSelectCurrency(0);
    till->GenerateSelectCurrency(1);
    // The sweep empties the till's list at once, so a copy is needed to follow the objects.
    const std::vector<Ref<GameObject>> shown = till->SpawningOBject;
    engine.RunFor(1.2);
    till->CurrencyBackMoveAfterBilling();
    EXPECT_TRUE(till->SpawningOBject.empty()) << "the next payment starts with nothing shown";
    engine.RunFor(0.15);
    EXPECT_TRUE(shown[0]->activeSelf()); // the first has started, the second not yet
    // The sweep spends 0.1 s on each piece and then hides them together: two pieces are gone after
    // 0.2 s, and this point is at 0.25 s.
    engine.RunFor(0.1);
    for (const auto& object : shown) EXPECT_FALSE(object->activeSelf());
    // The flight back goes on while the piece is hidden, so it still arrives at x 5.
    engine.RunFor(0.5);
    EXPECT_NEAR(shown[1]->transform()->position().x, 5.0f, 1e-4f);
}

TEST_F(Till, EachSweepMovesOnlyWhatItsOwnPaymentShowed) {
    // The first payment showed the whole pool of three notes. While its sweep runs the next payment
    // shows a note, which the pool hands out again: the first of those three.
    for (int i = 0; i < 3; ++i) till->GenerateSelectCurrency(0);
    const std::vector<Ref<GameObject>> first = till->SpawningOBject;
    engine.RunFor(1.2);
    till->CurrencyBackMoveAfterBilling();
    engine.RunFor(0.15);
    // At 0.15 s the sweep of three notes, 0.3 s long, is only half done when the first note is
    // taken out again.
    till->GenerateSelectCurrency(0);
    ASSERT_EQ(till->SpawningOBject.size(), 1u);
    ASSERT_EQ(till->SpawningOBject[0], first[0]);

    // That makes 0.45 s since the sweep began. The reused note must have left the old sweep, or it
    // would be hidden with the other two.
    engine.RunFor(0.3); // the first sweep is over
    EXPECT_TRUE(first[0]->activeSelf()) << "shown for this payment, not swept with the last one";
    EXPECT_FALSE(first[1]->activeSelf());
    EXPECT_FALSE(first[2]->activeSelf());
    engine.RunFor(1.0);
    EXPECT_NEAR(first[0]->transform()->position().x, 1.0f, 1e-4f) << "it lands on its spot";

    // The second sweep has one note to move: it is gone after 0.1 s, not after a walk through the first's.
    till->CurrencyBackMoveAfterBilling();
    engine.RunFor(0.15);
    EXPECT_FALSE(first[0]->activeSelf());
    engine.RunFor(0.5);
    EXPECT_NEAR(first[0]->transform()->position().x, 5.0f, 1e-4f);
}

TEST_F(Till, ResetHidesAndForgetsThem) {
    till->GenerateSelectCurrency(0);
    till->GenerateSelectCurrency(1);
    // The reset empties the list, so the note is kept here to check that it was hidden.
    Ref<GameObject> first = till->SpawningOBject[0];
    till->ResetAllCurrency();
    EXPECT_TRUE(till->SpawningOBject.empty());
    EXPECT_FALSE(first->activeSelf());
}

} // namespace
