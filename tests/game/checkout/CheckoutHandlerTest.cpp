#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CardPaymentCheckout.hpp"
#include "game/checkout/CashPaymentCheckout.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/checkout/PaymentMethodClicker.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/Product.hpp"
#include "game/customers/Customer.hpp"
#include "game/customers/CustomerTransforms.hpp"
#include "game/frontend/LoadingScript.hpp"
#include "game/localisation/ImageLocalisation.hpp"
#include "game/progression/LightingManager.hpp"
#include "game/progression/XPManager.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

using namespace engine;
using namespace game;

namespace {

/// A customer at the counter with its items in its bag, taken from one or two shelves.
struct Shopper {
    Customer* customer = nullptr;
    // The same items in the same order as the customer's own list, kept here because the sale
    // takes them out of the bag and finally destroys them.
    std::vector<Transform*> items;
};

// Builds a full counter in code: four queue slots, five item spots, a camera looking down, both
// payment panels and two stocked shelves. MakeShopper, LayOut and ScanAll then take a sale as far
// as a test needs.
class Counter : public testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    AnalyticsCapture analytics;
    Engine engine;

    CheckoutHandler* counter = nullptr;
    Camera* camera = nullptr;
    CashPaymentCheckout* cash = nullptr;
    CardPaymentCheckout* card = nullptr;
    WorldText* total = nullptr;
    GameObject* arrow = nullptr;
    GameManager* manager = nullptr;
    ShelfHandler* shelfA = nullptr;
    ShelfHandler* shelfB = nullptr;

    void SetUp() override {
        // The cash a customer hands over is drawn at random, so a fixed seed makes failures
        // repeatable.
        Random::InitState(11);
        manager = GameObject::Create("GameManager")->AddComponent<GameManager>();
        manager->nextDayBtn = GameObject::Create("NextDay");
        manager->nextDayBtn->SetActive(false);

        GameObject* root = GameObject::Create("Counter");
        counter = root->AddComponent<CheckoutHandler>();
        counter->customerPositions.resize(4);
        for (int s = 0; s < 4; ++s) {
            Transform* point = GameObject::Create("Slot" + std::to_string(s))->transform();
            // Slot 3 stands nearest to the counter at z 2 and slot 0 farthest at z 5, matching the
            // order in which they are served.
            point->SetPosition({0.0f, 0.0f, 2.0f + static_cast<float>(3 - s)});
            counter->customerPositions[static_cast<std::size_t>(s)].point = point;
        }
        // Five spots one unit apart, from x -2 to x 2. Item j is laid on spot j.
        for (int j = 0; j < 5; ++j) {
            Transform* spot = GameObject::Create("Spot" + std::to_string(j), root->transform())->transform();
            spot->SetPosition({-2.0f + static_cast<float>(j), 1.0f, 0.0f});
            counter->parentObjT.push_back(spot);
        }
        Transform* bag = GameObject::Create("CounterBag", root->transform())->transform();
        bag->SetPosition({3.0f, 1.0f, 0.0f});
        counter->bagT = bag;

        // The checkout view looks straight down on the counter.
        GameObject* view = GameObject::Create("CheckoutView");
        view->transform()->SetPosition({0.0f, 6.0f, 0.0f});
        // The view direction is straight down, so the up vector has to be another axis; z is used
        // here.
        view->transform()->SetRotation(math::LookRotation({0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}));
        camera = view->AddComponent<Camera>();
        // The view starts switched off, and entering checkout mode turns it on.
        view->SetActive(false);
        counter->cam = view;
        counter->checkoutCamera = camera;

        arrow = GameObject::Create("Arrow");
        arrow->SetActive(false);
        counter->arrow = arrow;
        total = GameObject::Create("Total3D")->AddComponent<WorldText>();
        counter->total3DTxt = total;
        counter->parti = GameObject::Create("Confetti")->AddComponent<ParticleEffect>();

        // The panels keep a pointer to the counter, so they are made after it. The cash panel
        // needs two labels more than the shared helper provides.
        cash = Panel<CashPaymentCheckout>("CashPanel");
        cash->recievedTxt = GameObject::Create("Recieved", cash->transform())->AddComponent<Text>();
        cash->changeTxt = GameObject::Create("Change", cash->transform())->AddComponent<Text>();
        card = Panel<CardPaymentCheckout>("CardPanel");
        counter->cashPaymentCheckout = cash;
        counter->cardPaymentCheckout = card;

        // The shelves start with different numbers, so lowering the wrong one shows up in the
        // counts.
        shelfA = MakeShelf("ShelfA", 10, 3);
        shelfB = MakeShelf("ShelfB", 4, 4);
    }

    // Builds the parts the two panels have in common. The type parameter works for any component
    // with these four fields. The panel is left inactive, so a test that finds it active knows
    // that the sale has opened it.
    template <class P>
    P* Panel(const char* name) {
        GameObject* object = GameObject::Create(name);
        P* panel = object->AddComponent<P>();
        panel->totalTxt = GameObject::Create("Total", object->transform())->AddComponent<Text>();
        panel->givingTxt = GameObject::Create("Giving", object->transform())->AddComponent<Text>();
        panel->ok = GameObject::Create("Ok", object->transform())->AddComponent<Button>();
        panel->checkoutHandler = counter;
        object->SetActive(false);
        return panel;
    }

    ShelfHandler* MakeShelf(const std::string& name, int items, int taken) {
        GameObject* unit = GameObject::Create("Unit");
        GameObject* row = GameObject::Create("Row", unit->transform());
        ShelfHandler* shelf = GameObject::Create(name, row->transform())->AddComponent<ShelfHandler>();
        shelf->shelf.isOccupied = true;
        // The first number is the stock on the shelf, the second how much of it customers have
        // taken but not yet paid for. Booking a sale lowers both.
        shelf->shelf.currentItemIndex = items;
        shelf->shelf.currentTakenIndex = taken;
        shelf->shelf.product.myProductType = ProductType::Flour;
        return shelf;
    }

    /// A customer holding `prices.size()` items (inactive, in its bag); the first `fromA` come from
    /// shelf A, the rest from shelf B. It is queued in `slot` when slot >= 0.
    Shopper MakeShopper(const std::string& name, const std::vector<float>& prices, int fromA, int slot) {
        Shopper shopper;
        GameObject* object = GameObject::Create(name);
        object->transform()->SetPosition({0.0f, 0.0f, 10.0f});
        Customer* customer = object->AddComponent<Customer>();
        // The bag point hangs below a separate bag object. The counter hides that parent when it
        // has finished laying out, and tests use this as the sign of the end.
        GameObject* bag = GameObject::Create("Bag", object->transform());
        customer->bagT = GameObject::Create("BagPoint", bag->transform())->transform();
        customer->cardG = GameObject::Create("Card", object->transform());
        customer->cashG = GameObject::Create("Cash", object->transform());
        customer->cardG->SetActive(false);
        customer->cashG->SetActive(false);
        customer->customerState = CustomerState::atCounter;

        for (std::size_t i = 0; i < prices.size(); ++i) {
            GameObject* item = GameObject::Create(name + "Item" + std::to_string(i), customer->bagT.get());
            item->transform()->SetLocalPosition(Vector3(0.0f));
            // Boxes of 0.4 on spots one unit apart leave gaps, so a tap on one item cannot hit its
            // neighbour.
            item->AddComponent<BoxCollider>()->size = Vector3(0.4f);
            Product* product = item->AddComponent<Product>();
            product->myCurrentPrice = prices[i];
            product->isPicked = true;
            item->AddComponent<TrailRenderer>();
            item->SetActive(false);
            customer->objT.push_back(item->transform());
            shopper.items.push_back(item->transform());
        }
        // Demands and shelves are parallel lists: entry i says how many items came from shelf i.
        // Three prices with fromA 2 give two from A and one from B. A share of zero adds no entry.
        const int fromB = static_cast<int>(prices.size()) - fromA;
        if (fromA > 0) {
            customer->demands.push_back({ProductType::Flour, fromA});
            customer->shelfHandlers.push_back(shelfA);
        }
        if (fromB > 0) {
            customer->demands.push_back({ProductType::Flour, fromB});
            customer->shelfHandlers.push_back(shelfB);
        }
        // A slot of -1 leaves the customer out of the queue but still in the game manager's list.
        if (slot >= 0) Queue(customer, slot);
        manager->customer.push_back(customer);
        shopper.customer = customer;
        return shopper;
    }

    // Links both ways: the slot knows its customer and the customer its slot number.
    void Queue(Customer* customer, int slot) {
        CustomerPosition& position = counter->customerPositions[static_cast<std::size_t>(slot)];
        position.isOccupied = true;
        position.customer = customer;
        customer->myCounterPositions = slot;
    }

    /// Enters checkout mode, starts the sale and waits until every item lies on the counter.
    void LayOut(const Shopper& shopper, PaymentState payment) {
        counter->CanPlaceAtCheckout(true);
        counter->StartCheckout(payment);
        const auto count = static_cast<std::int32_t>(shopper.items.size());
        // A failed ASSERT leaves this helper but not the calling test, which would go on with an
        // unfinished layout.
        ASSERT_TRUE(engine.RunUntil([&] { return counter->productCount == count; }, 5.0));
        engine.RunFor(0.2); // the routine hides the customer's bag after its last wait
    }

    // Projects the item through the checkout camera, so a tap at the result lands on it. Take the
    // point while the item lies still.
    Vector2 ScreenOf(Transform* item) const {
        const Vector3 at = camera->WorldToScreenPoint(item->position());
        return {at.x, at.y};
    }

    /// Scans every item, one a second, as fast as the counter allows.
    void ScanAll(const Shopper& shopper) {
        for (Transform* item : shopper.items) {
            counter->CheckTouchOrMouse(ScreenOf(item));
            // A scanned item flies for one second, and taps during that time are ignored, so the
            // wait is a little longer. The wait also follows the last item, so another 6 s
            // afterwards makes 7.05 s and passes the seven-second delay of the payment.
            engine.RunFor(1.05);
        }
    }

    // XP adds up over sales, so tests compare the values before and after one.
    int XP() { return XPManager::Instance()->currentXP; }
};

TEST_F(Counter, ServesTheHighestOccupiedSlotOnlyInCheckoutModeAndOneSaleAtATime) {
    Shopper front = MakeShopper("Front", {1.0f}, 1, 3);
    MakeShopper("Behind", {2.0f}, 1, 2);

    // Refused although a customer is waiting in slot 3.
    counter->StartCheckout(PaymentState::card); // not in checkout mode, no automatic serving
    EXPECT_FALSE(counter->isStarted);

    counter->CanPlaceAtCheckout(true);
    EXPECT_TRUE(counter->cam->activeSelf());
    counter->StartCheckout(PaymentState::card);
    EXPECT_TRUE(counter->isStarted);
    EXPECT_EQ(counter->currentCustomer, 3);
    EXPECT_TRUE(log.Contains("Front"));
    counter->StartCheckout(PaymentState::cash); // a second caller ends at once
    EXPECT_EQ(counter->currentPaymentState, PaymentState::card);

    counter->CanPlaceAtCheckout(false);
    EXPECT_FALSE(counter->canStart);
    EXPECT_FALSE(counter->cam->activeSelf());
}

TEST_F(Counter, NoOccupiedSlotStartsNoSale) {
    counter->CanPlaceAtCheckout(true);
    // A leftover value from an earlier sale, set to show that the search resets it to -1 when it
    // finds nobody.
    counter->currentCustomer = 2;
    counter->StartCheckout(PaymentState::cash);
    EXPECT_FALSE(counter->isStarted);
    EXPECT_EQ(counter->currentCustomer, -1);
}

TEST_F(Counter, LaysOutEveryItemOnItsSpotReadyToScan) {
    Shopper shopper = MakeShopper("Ann", {1.0f, 2.0f, 3.0f}, 2, 3);
    LayOut(shopper, PaymentState::cash);
    for (std::size_t j = 0; j < shopper.items.size(); ++j) {
        Transform* item = shopper.items[j];
        EXPECT_EQ(item->parent(), counter->parentObjT[j].get());
        EXPECT_NEAR(glm::distance(item->position(), counter->parentObjT[j]->position()), 0.0f, 1e-4f);
        EXPECT_TRUE(item->gameObject()->activeSelf());
        EXPECT_TRUE(item->GetComponent<Product>()->canCheckout);
        EXPECT_TRUE(item->GetComponent<BoxCollider>()->enabled());
        EXPECT_FALSE(item->GetComponent<TrailRenderer>()->enabled());
    }
    // The bag is hidden through the parent of the bag point.
    EXPECT_FALSE(shopper.customer->bagT->parent()->gameObject()->activeSelf());
    // Laying out adds nothing to the total; prices count when scanned.
    EXPECT_EQ(counter->totalPayableAmount, 0.0f);
}

TEST_F(Counter, ScansOneItemASecondAddsItsPriceAndAfterTheLastTheCustomerShowsItsCard) {
    Shopper shopper = MakeShopper("Ann", {0.2f, 0.3f, 1.5f}, 3, 3);
    LayOut(shopper, PaymentState::card);
    EXPECT_TRUE(arrow->activeSelf()); // the first sale ever shows the hint
    // The hint is marked as shown in the saved preferences, so it stays off in later sales.
    EXPECT_EQ(Prefs::GetInt("ArrowActive", 0), 1);

    counter->CheckTouchOrMouse(ScreenOf(shopper.items[0]));
    EXPECT_EQ(total->text, "$.20"); // no leading zero below 1
    EXPECT_EQ(counter->productCount, 2);
    EXPECT_FALSE(arrow->activeSelf());
    EXPECT_EQ(counter->currentitemhit.get(), shopper.items[0]->gameObject());

    counter->CheckTouchOrMouse(ScreenOf(shopper.items[1])); // the first is still flying
    // Still 2: the tap on the second item was dropped while the first was in flight.
    EXPECT_EQ(counter->productCount, 2);
    EXPECT_TRUE(shopper.items[1]->GetComponent<BoxCollider>()->enabled()); // still scannable
    counter->CheckTouchOrMouse({5.0f, 5.0f}); // nothing there
    // Three calls so far and three log lines, so a tap is logged even when it is ignored or hits
    // nothing.
    EXPECT_EQ(log.Count(" check touch mouse  ::  "), 3u);

    engine.RunFor(1.05);
    // The item has shrunk to nothing on its way into the bag.
    EXPECT_NEAR(glm::length(shopper.items[0]->localScale()), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(shopper.items[0]->position(), counter->bagT->position()), 0.0f, 1e-4f);
    counter->CheckTouchOrMouse(ScreenOf(shopper.items[1]));
    EXPECT_EQ(total->text, "$.50");
    engine.RunFor(1.05);
    // One item is still on the counter, so the customer must not offer the card yet.
    EXPECT_FALSE(shopper.customer->cardG->activeSelf());
    counter->CheckTouchOrMouse(ScreenOf(shopper.items[2]));
    EXPECT_EQ(total->text, "$2.00");
    EXPECT_EQ(counter->productCount, 0);
    // The card comes out with the last scan itself, before that item has reached the bag.
    EXPECT_TRUE(shopper.customer->cardG->activeSelf());
    EXPECT_FALSE(shopper.customer->cashG->activeSelf());

    engine.RunFor(1.1);
    EXPECT_FALSE(shopper.items[2]->gameObject()->activeSelf()); // the last scanned item is put away
    EXPECT_FALSE(card->gameObject()->activeSelf());
    // 1.1 s have passed since the last scan, so this ends at 7.1 s, just after the delay.
    engine.RunFor(6.0); // 7 s after the last scan the panel opens by itself
    EXPECT_TRUE(card->gameObject()->activeSelf());
    EXPECT_EQ(card->totalTxt->text, "$2.00");
    EXPECT_FALSE(shopper.customer->cardG->activeSelf());
    EXPECT_TRUE(analytics.Contains("Enable_CardPaymentMethod", "_CheckoutHandler", "Clicked"));
    EXPECT_FALSE(cash->gameObject()->activeSelf());
}

TEST_F(Counter, LaterSalesNeverShowTheHintArrow) {
    Prefs::SetInt("ArrowActive", 1);
    Shopper shopper = MakeShopper("Ann", {1.0f}, 1, 3);
    // Switched on by hand, so the sale has to hide it and not merely leave it alone.
    arrow->SetActive(true);
    LayOut(shopper, PaymentState::cash);
    EXPECT_FALSE(arrow->activeSelf());
}

TEST_F(Counter, TapsReachTheCounterAndTheHeldOutCardThroughTheInputPath) {
    Shopper shopper = MakeShopper("Ann", {4.0f, 1.0f}, 2, 3);
    // The card in the customer's hand answers a tap by opening the payment.
    GameObject* held = shopper.customer->cardG;
    // The card is held at z 1.5, clear of the items at z 0, so the two kinds of tap cannot be
    // confused.
    held->transform()->SetPosition({1.5f, 1.0f, 1.5f});
    held->AddComponent<BoxCollider>()->size = Vector3(0.5f);
    auto* clicker = held->AddComponent<PaymentMethodClicker>();
    clicker->targetCamera = camera;
    // A tap on the card calls StartPayment directly, the same method that the delayed call reaches
    // later.
    clicker->startCheckoutPayment.AddPersistentListener(counter, &CheckoutHandler::StartPayment);
    LayOut(shopper, PaymentState::card);

    InputSystem& input = engine.GetService<InputSystem>();
    // Move, press and release are queued together and handled in one frame, so a quick click must
    // not get lost.
    input.QueueMouseMove(ScreenOf(shopper.items[0]));
    input.QueueMouseButton(0, true);
    input.QueueMouseButton(0, false);
    engine.Frame();
    EXPECT_EQ(counter->productCount, 1);
    engine.RunFor(1.05);
    // The second item is scanned by touch, so both kinds of input are covered in one sale.
    input.QueueTouch(3, TouchPhase::Began, ScreenOf(shopper.items[1]));
    input.QueueTouch(3, TouchPhase::Ended, ScreenOf(shopper.items[1]));
    engine.RunFor(0.1);
    EXPECT_EQ(counter->productCount, 0);
    EXPECT_EQ(total->text, "$5.00");
    ASSERT_TRUE(held->activeSelf());

    engine.RunFor(0.5);
    input.QueueMouseMove(ScreenOf(held->transform()));
    input.QueueMouseButton(0, true);
    input.QueueMouseButton(0, false);
    engine.RunFor(0.1);
    EXPECT_FALSE(held->activeSelf());
    EXPECT_TRUE(card->gameObject()->activeSelf());
    // These 7 s carry the run past the delayed call, which must find the payment already open. A
    // second opening would count the event twice.
    engine.RunFor(7.0); // the delayed call reaches StartPayment too, but the panel opens once
    EXPECT_EQ(analytics.Count("Enable_CardPaymentMethod"), 1u);
}

TEST_F(Counter, TapsUnderTheLoadingScreenReachNeitherTheItemsNorTheHeldOutCard) {
    Shopper shopper = MakeShopper("Ann", {4.0f}, 1, 3);
    GameObject* held = shopper.customer->cardG;
    held->transform()->SetPosition({1.5f, 1.0f, 1.5f});
    held->AddComponent<BoxCollider>()->size = Vector3(0.5f);
    auto* clicker = held->AddComponent<PaymentMethodClicker>();
    clicker->targetCamera = camera;
    clicker->startCheckoutPayment.AddPersistentListener(counter, &CheckoutHandler::StartPayment);
    LayOut(shopper, PaymentState::card);
    GameObject* screen = GameObject::Create("LoadingScreen"); // up, as while the store reloads
    screen->AddComponent<game::LoadingScript>();
    auto* group = screen->AddComponent<CanvasGroup>();
    engine.Frame();

    InputSystem& input = engine.GetService<InputSystem>();
    auto tap = [&](Vector2 at) {
        input.QueueTouch(3, TouchPhase::Began, at);
        input.QueueTouch(3, TouchPhase::Ended, at);
        engine.RunFor(0.1);
    };
    tap(ScreenOf(shopper.items[0]));
    EXPECT_EQ(counter->productCount, 1) << "scanned under the loading screen";
    group->alpha = 0.0f;
    group->blocksRaycasts = false;
    tap(ScreenOf(shopper.items[0]));
    ASSERT_EQ(counter->productCount, 0);
    engine.RunFor(1.0);
    ASSERT_TRUE(held->activeSelf());

    group->alpha = 1.0f;
    group->blocksRaycasts = true;
    tap(ScreenOf(held->transform()));
    EXPECT_TRUE(held->activeSelf());
    EXPECT_FALSE(card->gameObject()->activeSelf());
}

TEST_F(Counter, ATapOnAWidgetOverTheCounterIsTheWidgetsAloneWhileTheLookAreaPassesTapsOn) {
    Shopper shopper = MakeShopper("Ann", {4.0f, 1.0f}, 2, 3);
    GameObject* held = shopper.customer->cardG;
    held->transform()->SetPosition({1.5f, 1.0f, 1.5f});
    held->AddComponent<BoxCollider>()->size = Vector3(0.5f);
    auto* clicker = held->AddComponent<PaymentMethodClicker>();
    clicker->targetCamera = camera;
    clicker->startCheckoutPayment.AddPersistentListener(counter, &CheckoutHandler::StartPayment);
    LayOut(shopper, PaymentState::card);
    // The HUD's look area lies under the whole counter; a popup's OK lies over the first item.
    Canvas* hud = UiBuilder::MakeCanvas("HUD");
    UiBuilder::MakePanel("Look Area", hud->transform(), RectSpec::Stretch())->gameObject()->AddComponent<TouchLookArea>();
    Canvas* popups = UiBuilder::MakeCanvas("Popups", 10);
    const Vector2 half{80.0f, 80.0f};
    Button* ok = UiBuilder::MakeButton("OK", popups->transform(),
                                       RectSpec::At({0.0f, 0.0f}, ScreenOf(shopper.items[0]) - half, half * 2.0f), "OK");
    int oks = 0;
    ok->onClick.AddListener([&] { ++oks; });

    InputSystem& input = engine.GetService<InputSystem>();
    auto tap = [&](Vector2 at, bool touch) {
        if (touch) {
            input.QueueTouch(3, TouchPhase::Began, at);
            input.QueueTouch(3, TouchPhase::Ended, at);
        } else {
            input.QueueMouseMove(at);
            input.QueueMouseButton(0, true);
            input.QueueMouseButton(0, false);
        }
        engine.RunFor(0.1);
    };
    for (bool touch : {true, false}) {
        tap(ScreenOf(shopper.items[0]), touch);
        engine.RunFor(1.05);
    }
    EXPECT_EQ(oks, 2);
    EXPECT_EQ(counter->productCount, 2) << "nothing scanned under the popup";
    tap(ScreenOf(shopper.items[1]), true);
    EXPECT_EQ(counter->productCount, 1) << "the look area passes the tap to the counter";
    engine.RunFor(1.05);

    ok->gameObject()->SetActive(false);
    tap(ScreenOf(shopper.items[0]), true);
    ASSERT_EQ(counter->productCount, 0);
    engine.RunFor(0.5);
    ASSERT_TRUE(held->activeSelf());
    ok->gameObject()->SetActive(true);
    ok->GetComponent<RectTransform>()->anchoredPosition = ScreenOf(held->transform()) - half;
    for (bool touch : {true, false}) tap(ScreenOf(held->transform()), touch);
    EXPECT_TRUE(held->activeSelf()) << "the card is still held out";
    EXPECT_FALSE(card->gameObject()->activeSelf());
    EXPECT_EQ(oks, 4);
    ok->gameObject()->SetActive(false);
    tap(ScreenOf(held->transform()), false);
    EXPECT_TRUE(card->gameObject()->activeSelf());
}

TEST_F(Counter, LeavingCheckoutModeBeforeThePanelOpensKeepsTheCashOutUntilTapped) {
    Shopper shopper = MakeShopper("Ann", {2.0f}, 1, 3);
    LayOut(shopper, PaymentState::cash);
    counter->CheckTouchOrMouse(ScreenOf(shopper.items[0]));
    ASSERT_TRUE(shopper.customer->cashG->activeSelf());
    // What the game manager does when the player walks away from the counter.
    counter->CanPlaceAtCheckout(false);
    // Drops the delayed StartPayment. Without this the panel would open by itself after seven
    // seconds.
    counter->CancelInvoke();
    engine.RunFor(8.0);
    EXPECT_FALSE(cash->gameObject()->activeSelf());
    EXPECT_TRUE(shopper.customer->cashG->activeSelf());
    // Stands in for a tap on the cash; the sale is still open, so the payment can go on.
    counter->StartPayment();
    EXPECT_TRUE(cash->gameObject()->activeSelf());
    EXPECT_EQ(analytics.Count("Enable_CashPaymentMethod"), 1u);
}

TEST_F(Counter, APaymentPutBackUnsettledIsHeldOutAgainAndTheNextTapOpensItAfresh) {
    Shopper shopper = MakeShopper("Ann", {2.0f}, 1, 3);
    LayOut(shopper, PaymentState::cash);
    counter->PutBackPayment(); // no panel open yet: nothing to put back
    counter->CheckTouchOrMouse(ScreenOf(shopper.items[0]));
    counter->StartPayment();
    ASSERT_TRUE(cash->gameObject()->activeSelf());
    ASSERT_FALSE(shopper.customer->cashG->activeSelf());

    cash->gameObject()->SetActive(false); // closed with Esc
    counter->PutBackPayment();
    EXPECT_TRUE(shopper.customer->cashG->activeSelf()) << "the customer holds the cash out again";
    counter->StartPayment();
    EXPECT_TRUE(cash->gameObject()->activeSelf());
    EXPECT_EQ(analytics.Count("Enable_CashPaymentMethod"), 2u);
}

TEST_F(Counter, TheCustomerHandsOverAWholeAmountTenToFifteenAboveTheTotal) {
    Shopper shopper = MakeShopper("Ann", {1.0f}, 1, 3);
    // The sale is set up by hand, since the test needs neither layout nor scans.
    counter->isStarted = true;
    counter->currentCustomer = 3;
    counter->currentPaymentState = PaymentState::cash;
    // 10.00 gives 20 to 25 (25 only for a draw of exactly 25.0); 12.34 gives 22 to 27.
    struct Case {
        // The customer adds 10 to 15 to the total and drops the cents: 12.34 gives 22.34 to 27.34
        // and so 22 to 27. For a total of 10.00 the top value needs one exact draw, so the test
        // asks to see 24 and merely permits 25.
        float sale;
        float low, high, highestSeen;
    } cases[] = {{10.0f, 20.0f, 25.0f, 24.0f}, {12.34f, 22.0f, 27.0f, 27.0f}};
    for (const Case& c : cases) {
        std::set<float> seen;
        for (int i = 0; i < 600; ++i) {
            counter->totalPayableAmount = c.sale;
            // StartPayment acts once per sale, so the flag is cleared before each further draw.
            counter->isPaymentStarted = false;
            counter->StartPayment();
            const float handed = cash->recieved;
            EXPECT_EQ(handed, std::floor(handed));
            EXPECT_GE(handed, c.low);
            EXPECT_LE(handed, c.high);
            seen.insert(handed);
        }
        // The set is sorted, so its first element is the lowest amount seen and its last the
        // highest.
        EXPECT_EQ(*seen.begin(), c.low) << c.sale;
        EXPECT_GE(*seen.rbegin(), c.highestSeen) << c.sale;
    }
}

TEST_F(Counter, ACashSaleWithExactChangeCreditsCashLowersAndSavesBothShelvesAndGrantsWholeDollars) {
    // Three items at 4.33 make 12.99. The cents test that the total is rounded properly and that
    // XP drops them.
    Shopper shopper = MakeShopper("Ann", {4.33f, 4.33f, 4.33f}, 2, 3);
    const int xpBefore = XP();
    LayOut(shopper, PaymentState::cash);
    ScanAll(shopper);
    engine.RunFor(6.0);
    ASSERT_TRUE(cash->gameObject()->activeSelf());
    EXPECT_TRUE(analytics.Contains("Enable_CashPaymentMethod", "_CheckoutHandler", "Clicked"));

    // One payment equal to the change is enough to enable the confirm button.
    cash->AddPayment(cash->change);
    ASSERT_TRUE(cash->ok->interactable);
    const float sale = cash->total;
    EXPECT_FLOAT_EQ(sale, 12.99f);
    cash->CompletePayment();

    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", -1.0f), 100.0f + sale);
    EXPECT_TRUE(analytics.Contains("Customer_CompleteChecked", "_CheckoutHandler", "Clicked"));
    EXPECT_EQ(total->text, "$00.00");
    for (Transform* item : shopper.items) EXPECT_FALSE(Ref<Transform>(item)); // the scanned items are gone
    // Two items from A, one from B; both counters go down and both shelves are saved.
    EXPECT_EQ(shelfA->shelf.currentItemIndex, 8);
    EXPECT_EQ(shelfA->shelf.currentTakenIndex, 1);
    EXPECT_EQ(shelfB->shelf.currentItemIndex, 3);
    EXPECT_EQ(shelfB->shelf.currentTakenIndex, 3);
    for (ShelfHandler* shelf : {shelfA, shelfB}) {
        // The saved text must contain the new stock number, which shows that saving comes after
        // the lowering.
        const std::string saved = Prefs::GetString(shelf->SaveKey());
        EXPECT_NE(saved.find("\"currentItemIndex\":" + std::to_string(shelf->shelf.currentItemIndex)),
                  std::string::npos)
            << shelf->name() << ": " << saved;
    }
    EXPECT_EQ(shopper.customer->customerState, CustomerState::goingOut);
    EXPECT_TRUE(log.Contains("AnnCompleteCheckout"));
    // With nobody else waiting, all four slots must be free after the booking.
    for (const CustomerPosition& slot : counter->customerPositions) {
        EXPECT_FALSE(slot.isOccupied);
        EXPECT_FALSE(slot.customer);
    }
    EXPECT_FALSE(counter->isStarted);
    EXPECT_TRUE(counter->parti->isPlaying());
    EXPECT_EQ(XP() - xpBefore, 12); // 12.99 in whole dollars
}

TEST_F(Counter, ACardSaleCreditsTheTotalWhateverAmountIsTyped) {
    Shopper shopper = MakeShopper("Ann", {3.25f, 1.5f}, 1, 3);
    LayOut(shopper, PaymentState::card);
    // 3.25 + 1.50 = 4.75, which brings the starting 100 to 104.75; the 999 typed below must leave
    // no trace.
    ScanAll(shopper);
    engine.RunFor(6.0);
    ASSERT_TRUE(card->gameObject()->activeSelf());
    for (const char* key : {"9", "9", "9"}) card->AddPayment(key);
    ASSERT_TRUE(card->ok->interactable);
    card->CompletePayment();
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", -1.0f), 104.75f);
    EXPECT_FALSE(card->gameObject()->activeSelf());
    EXPECT_EQ(shopper.customer->customerState, CustomerState::goingOut);
    EXPECT_EQ(shelfA->shelf.currentItemIndex, 9);
    EXPECT_EQ(shelfB->shelf.currentItemIndex, 3);
}

TEST_F(Counter, XPIsTheSaleTotalTruncatedToWholeDollars) {
    struct Case {
        // 0.99 gives nothing and 12.99 gives 12, so rounding to the nearest dollar would fail on
        // both.
        float total;
        int xp;
    } cases[] = {{0.99f, 0}, {12.99f, 12}, {20.0f, 20}, {7.5f, 7}};
    for (const Case& c : cases) {
        // Booking frees slot 3, so each round needs a new customer there.
        MakeShopper("Ann", {c.total}, 1, 3);
        counter->isStarted = true;
        counter->currentCustomer = 3; // the sale of slot 3
        const int before = XP();
        counter->CompleteCheckout(c.total);
        EXPECT_EQ(XP() - before, c.xp) << c.total;
    }
}

TEST_F(Counter, WaitingCustomersQueueAgainInTheGameManagersOrder) {
    // In the game manager's list: Dee, Ann (served), Cid, Bob, Eve (already on its way), Fay (inactive).
    manager->customer.clear();
    // The list order and the slots disagree on purpose. Going by slots from the front would give
    // Bob, Cid, Dee; going by the list gives Dee, Cid, Bob.
    Shopper dee = MakeShopper("Dee", {1.0f}, 1, 0);
    Shopper ann = MakeShopper("Ann", {1.0f}, 1, 3);
    Shopper cid = MakeShopper("Cid", {1.0f}, 1, 1);
    Shopper bob = MakeShopper("Bob", {1.0f}, 1, 2);
    Shopper eve = MakeShopper("Eve", {1.0f}, 1, -1);
    eve.customer->inCheckout = true;
    Shopper fay = MakeShopper("Fay", {1.0f}, 1, -1);
    fay.customer->gameObject()->SetActive(false);
    // Gus is active but still at a shelf, so he must not be sent to the counter.
    Shopper gus = MakeShopper("Gus", {1.0f}, 1, -1);
    gus.customer->customerState = CustomerState::atShelf;

    counter->isStarted = true;
    counter->currentCustomer = 3; // the sale of slot 3
    counter->CompleteCheckout(1.0f);
    // Collects the log lines of those sent to the counter, in the order they were written.
    std::vector<std::string> resent;
    for (const auto& line : log.lines())
        if (line.text.ends_with(" GoToCheckout1")) resent.push_back(line.text);
    EXPECT_EQ(resent, (std::vector<std::string>{"Dee GoToCheckout1", "Cid GoToCheckout1", "Bob GoToCheckout1"}));
    // They took the slots from the last one down, in that order; the first of them is served next.
    EXPECT_EQ(counter->customerPositions[3].customer.get(), dee.customer);
    EXPECT_EQ(counter->customerPositions[2].customer.get(), cid.customer);
    EXPECT_EQ(counter->customerPositions[1].customer.get(), bob.customer);
    EXPECT_FALSE(counter->customerPositions[0].isOccupied);
    EXPECT_EQ(ann.customer->customerState, CustomerState::goingOut);

    // Longer than the four seconds after which an empty queue would start the routine.
    engine.RunFor(5.0); // the queue is not empty: no next-day button routine
    EXPECT_FALSE(log.Contains(" enable Nextday btn"));
}

TEST_F(Counter, AnEmptyQueueOffersTheNextDayFourSecondsLaterOnlyWhenTheDayIsOver) {
    LightingManager* lighting = GameObject::Create("Lighting")->AddComponent<LightingManager>();
    for (bool dayOver : {false, true}) {
        lighting->CanStart = dayOver;
        // The second round would otherwise find the message of the first and pass or fail for the
        // wrong reason.
        log.Clear();
        manager->nextDayBtn->SetActive(false);
        MakeShopper("Ann", {2.0f}, 1, 3);
        counter->isStarted = true;
        counter->currentCustomer = 3; // the sale of slot 3
        counter->CompleteCheckout(2.0f);
        // Stops just before the four seconds are up; the next 0.2 s step over them to 4.1 s.
        engine.RunFor(3.9);
        EXPECT_FALSE(log.Contains(" enable Nextday btn"));
        engine.RunFor(0.2);
        // The message appears in both rounds, but the button only when the day is over, so the
        // condition is checked after the wait.
        EXPECT_TRUE(log.Contains(" enable Nextday btn"));
        EXPECT_EQ(manager->nextDayBtn->activeSelf(), dayOver);
    }
}

TEST_F(Counter, AutomaticServingSellsWithoutThePlayerAndOpensNoPanel) {
    counter->autoServe = true;
    Shopper shopper = MakeShopper("Ann", {2.5f, 2.5f}, 1, 3);
    // The same call was refused without checkout mode in an earlier test; autoServe is what lets
    // it through here.
    counter->StartCheckout(PaymentState::cash); // not in checkout mode
    ASSERT_TRUE(counter->isStarted);
    // Layout, scans and payment all run by themselves, so the end of the sale is the one thing to
    // wait for, at most 15 s.
    ASSERT_TRUE(engine.RunUntil([&] { return !counter->isStarted; }, 15.0));
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", -1.0f), 105.0f);
    EXPECT_FALSE(cash->gameObject()->activeSelf());
    // The sale is booked without going through a panel, so the event for opening one is not sent.
    EXPECT_EQ(analytics.Count("Enable_CashPaymentMethod"), 0u);
    EXPECT_EQ(analytics.Count("Customer_CompleteChecked"), 1u);
    EXPECT_EQ(shopper.customer->customerState, CustomerState::goingOut);
    EXPECT_EQ(shelfA->shelf.currentItemIndex, 9);
    EXPECT_EQ(shelfB->shelf.currentItemIndex, 3);
}

TEST_F(Counter, AutomaticServingNeverPutsTheXPOnDiskWithoutTheCash) {
    std::string pattern = (std::filesystem::temp_directory_path() / "counter-XXXXXX").string();
    const std::filesystem::path folder = mkdtemp(pattern.data());
    auto opened = KeyValueStore::Open(folder / "save.db");
    ASSERT_TRUE(opened.ok()) << opened.error;
    Prefs::Use(opened.store.get());

    counter->autoServe = true;
    MakeShopper("Ann", {2.5f, 2.5f}, 1, 3);
    counter->StartCheckout(PaymentState::cash);
    ASSERT_TRUE(engine.RunUntil([&] { return !counter->isStarted; }, 15.0));
    // No frame has committed here: the disk holds what the sale's own flushes wrote.
    auto disk = KeyValueStore::OpenReadOnly(folder / "save.db");
    ASSERT_TRUE(disk.ok()) << disk.error;
    EXPECT_EQ(Prefs::GetInt("PlayerXP"), 5);
    const bool xpOnDisk = disk.store->GetInt("PlayerXP") == 5;
    const bool cashOnDisk = disk.store->GetFloat("Cash", 100.0f) == 105.0f;
    EXPECT_EQ(xpOnDisk, cashOnDisk) << "the sale's XP and its cash land in the same commit";

    Prefs::Use(&prefs.store());
    disk.store.reset();
    opened.store.reset();
    std::filesystem::remove_all(folder);
}

TEST_F(Counter, AnItemDestroyedWhileBeingLaidOutDoesNotHoldUpTheSale) {
    Shopper shopper = MakeShopper("Ann", {1.0f, 2.0f}, 2, 3);
    counter->CanPlaceAtCheckout(true);
    counter->StartCheckout(PaymentState::cash);
    // The item vanishes after its tween has started, so the layout must not wait for it to land.
    Destroy(shopper.items[0]->gameObject()); // gone before its tween ends
    // LayOut cannot be used, since it waits for two items and one will arrive. The hidden bag
    // marks the end instead.
    ASSERT_TRUE(engine.RunUntil([&] { return !shopper.customer->bagT->parent()->gameObject()->activeSelf(); }, 5.0));
    EXPECT_EQ(counter->productCount, 1);
    counter->CheckTouchOrMouse(ScreenOf(shopper.items[1]));
    // One scan completes the sale, although the customer brought two items.
    EXPECT_EQ(counter->productCount, 0);
    EXPECT_TRUE(shopper.customer->cashG->activeSelf());
}

TEST_F(Counter, BookingTheSameSaleTwiceIsIgnoredTheSecondTime) {
    MakeShopper("Ann", {5.0f}, 1, 3);
    counter->isStarted = true;
    counter->currentCustomer = 3; // the sale of slot 3
    const int before = XP();
    counter->CompleteCheckout(5.0f);
    // The first call has already ended the sale and emptied the slot, so cash, stock and XP must
    // not move a second time.
    counter->CompleteCheckout(5.0f);
    EXPECT_EQ(XP() - before, 5);
    EXPECT_EQ(shelfA->shelf.currentItemIndex, 9);
    EXPECT_EQ(analytics.Count("Customer_CompleteChecked"), 1u);
}

TEST_F(Counter, BesideTheAutomaticServingEachItemIsChargedOnceAndAPanelConfirmedLateCreditsNothing) {
    // The player serves at the counter while the automatic serving runs: the player scans the item
    // and opens the payment panel, then the automatic serving books the sale. It must not charge
    // the scanned item again, and the panel's confirmation, refused, must credit nothing.
    counter->autoServe = true;
    for (const PaymentState payment : {PaymentState::card, PaymentState::cash}) {
        SCOPED_TRACE(payment == PaymentState::card ? "card" : "cash");
        Prefs::SetFloat("Cash", 100.0f);
        Shopper shopper = MakeShopper("Ann", {3.25f}, 1, 3);
        counter->CanPlaceAtCheckout(true);
        counter->StartCheckout(payment);
        ASSERT_TRUE(engine.RunUntil([&] { return counter->productCount == 1; }, 5.0));
        engine.RunFor(0.2); // the sale routine ends its laying out
        counter->CheckTouchOrMouse(ScreenOf(shopper.items[0]));
        engine.RunFor(0.2);
        counter->StartPayment(); // the player taps the card or cash held out
        Component* panel = payment == PaymentState::card ? static_cast<Component*>(card) : cash;
        ASSERT_TRUE(panel->gameObject()->activeSelf());
        ASSERT_TRUE(engine.RunUntil([&] { return !counter->isStarted; }, 15.0));
        EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", -1.0f), 103.25f) << "the item charged once";
        const int xp = XP();
        log.Clear();
        if (payment == PaymentState::card) {
            card->AddPayment("3");
            card->CompletePayment();
        } else {
            cash->AddPayment(cash->change);
            cash->CompletePayment();
        }
        EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", -1.0f), 103.25f) << "no money from nothing";
        EXPECT_EQ(XP(), xp);
        EXPECT_TRUE(log.Contains("No sale is in progress at the counter; nothing is booked."));
        EXPECT_FALSE(panel->gameObject()->activeSelf());
    }
}

TEST_F(Counter, AScannedItemRemovedInFlightDoesNotBlockTheNextSale) {
    Shopper first = MakeShopper("Ann", {1.0f}, 1, 3);
    LayOut(first, PaymentState::card);
    counter->CheckTouchOrMouse(ScreenOf(first.items[0]));
    // The flag is up while a scanned item flies and blocks further taps.
    ASSERT_TRUE(counter->isClicked);
    counter->StartPayment(); // the player taps the card at once and confirms within the second
    card->AddPayment("1");
    // Booking destroys the item in mid-flight, so its flight cannot lower the flag at the end. The
    // booking has to do it, or no item of the next sale could be scanned.
    card->CompletePayment();
    EXPECT_FALSE(counter->isClicked);

    Shopper second = MakeShopper("Bob", {2.0f}, 1, 3);
    LayOut(second, PaymentState::card);
    counter->CheckTouchOrMouse(ScreenOf(second.items[0]));
    // The tap went through: the count fell from 1 to 0.
    EXPECT_EQ(counter->productCount, 0);
}

TEST_F(Counter, ThePaymentWaitsUntilEveryItemIsLaidOutAndScanned) {
    // The player taps the first bag the moment it lands, before the other two are on the counter.
    Shopper shopper = MakeShopper("Ann", {3.25f, 3.25f, 3.25f}, 3, 3);
    counter->CanPlaceAtCheckout(true);
    counter->StartCheckout(PaymentState::cash);
    ASSERT_TRUE(engine.RunUntil([&] { return counter->productCount == 1; }, 5.0));
    // The count goes up when an item lands and down when one is scanned, so it is back at 0 here
    // with two items to come. A count of zero alone therefore does not mean that the sale is
    // complete.
    counter->CheckTouchOrMouse(ScreenOf(shopper.items[0]));
    EXPECT_EQ(total->text, "$3.25");
    EXPECT_FALSE(shopper.customer->cashG->activeSelf()) << "two items are still to come";

    // Longer than the seven-second delay, so a payment scheduled too early would have opened by
    // now.
    engine.RunFor(8.0);
    EXPECT_EQ(counter->productCount, 2);
    EXPECT_FALSE(cash->gameObject()->activeSelf());
    counter->StartPayment(); // nor does a stray call open it early
    EXPECT_FALSE(cash->gameObject()->activeSelf());

    for (std::size_t i = 1; i < shopper.items.size(); ++i) {
        counter->CheckTouchOrMouse(ScreenOf(shopper.items[i]));
        engine.RunFor(1.05);
    }
    EXPECT_TRUE(shopper.customer->cashG->activeSelf());
    engine.RunFor(6.0);
    ASSERT_TRUE(cash->gameObject()->activeSelf());
    // 3 x 3.25 = 9.75, so the item scanned early is counted once like the others.
    EXPECT_FLOAT_EQ(cash->total, 9.75f);
    cash->AddPayment(cash->change);
    cash->CompletePayment();
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", -1.0f), 109.75f);
    EXPECT_EQ(shelfA->shelf.currentItemIndex, 7);
}

TEST_F(Counter, TheLastItemScannedTheMomentItLandsStillOpensThePayment) {
    // The tap comes before the laying out has noticed that its last item is down.
    Shopper shopper = MakeShopper("Ann", {1.5f}, 1, 3);
    counter->CanPlaceAtCheckout(true);
    counter->StartCheckout(PaymentState::card);
    ASSERT_TRUE(engine.RunUntil([&] { return counter->productCount == 1; }, 5.0));
    counter->CheckTouchOrMouse(ScreenOf(shopper.items[0]));
    ASSERT_EQ(counter->productCount, 0);
    // Gives the layout routine time to notice that nothing is left; it has to bring out the card
    // itself, since no further scan will.
    engine.RunFor(0.3);
    EXPECT_TRUE(shopper.customer->cardG->activeSelf());
    engine.RunFor(7.0);
    ASSERT_TRUE(card->gameObject()->activeSelf());
    EXPECT_EQ(card->totalTxt->text, "$1.50");
}

TEST_F(Counter, BookingLowersTheServedCustomersShelvesAndSendsThatCustomerOut) {
    // Slot 3 was free when the sale started, so Ann in slot 2 is served; Bob takes slot 3 meanwhile.
    Shopper ann = MakeShopper("Ann", {2.0f}, 1, 2);
    LayOut(ann, PaymentState::card);
    // The served slot is fixed when the sale starts. Booking must use this number and not look for
    // the highest occupied slot again, which would now be Bob's.
    ASSERT_EQ(counter->currentCustomer, 2);
    // Bob's items come from shelf B alone, so any change to its counts would mean that the wrong
    // customer was booked.
    Shopper bob = MakeShopper("Bob", {1.0f, 1.0f}, 0, 3);

    ScanAll(ann);
    counter->StartPayment();
    card->AddPayment("2");
    card->CompletePayment();

    EXPECT_EQ(ann.customer->customerState, CustomerState::goingOut);
    EXPECT_EQ(shelfA->shelf.currentItemIndex, 9);
    // One item paid for: taken goes from 3 to 2 on Ann's shelf.
    EXPECT_EQ(shelfA->shelf.currentTakenIndex, 2);
    EXPECT_EQ(bob.customer->customerState, CustomerState::atCounter);
    EXPECT_EQ(shelfB->shelf.currentItemIndex, 4) << "Bob has not paid yet";
    EXPECT_EQ(shelfB->shelf.currentTakenIndex, 4);
    for (Transform* item : bob.items) EXPECT_TRUE(Ref<Transform>(item)) << "Bob's items stay in his bag";
    EXPECT_EQ(counter->customerPositions[3].customer.get(), bob.customer) << "Bob queues again and is next";
}

TEST_F(Counter, ASaleWithNothingToLayOutEndsAndFreesTheCounter) {
    LightingManager* lighting = GameObject::Create("Lighting")->AddComponent<LightingManager>();
    lighting->CanStart = true;
    for (bool someoneWaits : {false, true}) {
        SCOPED_TRACE(someoneWaits ? "someone waits" : "nobody waits");
        log.Clear();
        // The shelves carry over from one round to the next, so the counts are compared with those
        // at the start of the round.
        const int stockBefore = shelfA->shelf.currentItemIndex;
        const int takenBefore = shelfA->shelf.currentTakenIndex;
        // Ann's only item was destroyed in her bag before she reached the counter.
        Shopper empty = MakeShopper("Ann", {1.0f}, 1, 3);
        // Destroyed before the sale starts, so no item ever lands and no scan can end the sale.
        // The layout routine has to end it.
        Destroy(empty.items[0]->gameObject());
        Shopper next;
        // Bob's item comes from shelf B, which keeps shelf A's numbers down to Ann alone.
        if (someoneWaits) next = MakeShopper("Bob", {2.0f}, 0, 2);

        counter->CanPlaceAtCheckout(true);
        counter->StartCheckout(PaymentState::cash);
        ASSERT_TRUE(engine.RunUntil([&] { return !counter->isStarted; }, 5.0)) << "the counter stays busy";
        EXPECT_EQ(empty.customer->customerState, CustomerState::goingOut);
        EXPECT_TRUE(log.Contains("AnnCompleteCheckout"));
        EXPECT_EQ(shelfA->shelf.currentItemIndex, stockBefore - 1) << "the destroyed item is no longer stock";
        EXPECT_EQ(shelfA->shelf.currentTakenIndex, takenBefore - 1);
        EXPECT_EQ(analytics.Count("Customer_CompleteChecked"), 0u) << "nothing was sold";
        // No cash entry is written at all, not even one with an unchanged amount.
        EXPECT_FALSE(Prefs::HasKey("Cash"));
        EXPECT_FALSE(counter->parti->isPlaying());

        if (someoneWaits) {
            ASSERT_EQ(counter->customerPositions[3].customer.get(), next.customer) << "Bob moves up";
            // Bob moved from slot 2 to slot 3 when the counter was freed, and a new sale can start
            // at once.
            counter->StartCheckout(PaymentState::card);
            EXPECT_TRUE(counter->isStarted) << "and is served";
            EXPECT_EQ(counter->currentCustomer, 3);
            EXPECT_TRUE(engine.RunUntil([&] { return counter->productCount == 1; }, 5.0));
        } else {
            // Just past the four seconds after which an empty queue offers the next day, so a sale
            // without goods leads there like a normal one.
            engine.RunFor(4.1); // the queue is empty and the day is over
            EXPECT_TRUE(log.Contains(" enable Nextday btn"));
            EXPECT_TRUE(manager->nextDayBtn->activeSelf());
        }
    }
}

} // namespace
