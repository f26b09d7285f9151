/*
 * Runs customers through a small simulated store: taking a look, reserving goods, carrying items,
 * queueing at the counter and leaving. ChangePlayer and SetDemands are coroutines, and the effects
 * of GoToCheckout and CompleteCheckout show up over later frames. Customers and shelves share
 * currentTakenIndex, the number of promised items, while customers and the counter share the slots
 * in customerPositions. The tests advance time with Frame, RunFor and RunUntil, and set the
 * counter's flags by hand because its object is inactive.
 */
#include "game/customers/Customer.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/navigation/NavMeshSurface.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CardPaymentCheckout.hpp"
#include "game/checkout/CashPaymentCheckout.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/Product.hpp"
#include "game/customers/CustomerPosition.hpp"
#include "game/customers/CustomerTransforms.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using namespace game;

namespace {

// Measures distance on the floor plane and ignores height.
bool Near(Vector3 a, Vector3 b, float within) { return glm::length(Vector2(a.x - b.x, a.z - b.z)) < within; }

/// A small store: a floor with a nav mesh, shelf units, a counter with four
/// queue slots, and customers built like the scene's (looks with bag, hand
/// point, card and cash). Shelves sit under an inactive holder: only their
/// records and item objects matter to a customer.
class CustomerFixture : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    AnalyticsCapture analytics;
    Engine engine;
    // Must stay below engine, since members are initialised in declaration order and this one
    // reads it.
    NavMesh& mesh = engine.GetService<NavMesh>();
    CheckoutHandler* counter = nullptr;
    Transform* lookTarget = nullptr;

    void SetUp() override {
        // A fixed seed makes the random looks and amounts repeat from run to run.
        Random::InitState(7);
        auto* floor = GameObject::Create("Floor")->AddComponent<NavMeshSurface>();
        floor->size = {30, 0, 30};
        // The mesh has to exist before a test adds agents that walk on it.
        ASSERT_TRUE(mesh.Build());

        GameObject* counterObject = GameObject::Create("Counter");
        counter = counterObject->AddComponent<CheckoutHandler>();
        lookTarget = GameObject::Create("CounterLook")->transform();
        lookTarget->SetPosition({0, 1, -8});
        for (int s = 0; s < 4; ++s) {
            Transform* point = GameObject::Create("Slot" + std::to_string(s))->transform();
            // The slots stand at x = -4.5, -3, -1.5 and 0. From slot 3 the look target therefore
            // lies straight along negative z.
            point->SetPosition({-4.5f + 1.5f * static_cast<float>(s), 0, -5}); // slot 3 nearest the till
            CustomerPosition slot;
            slot.point = point;
            counter->customerPositions.push_back(slot);
        }
        // Customers still read and fill its slots through the pointer while it is inactive.
        counterObject->SetActive(false); // its own frame work is not under test here
    }

    /// A unit at `at` whose shelves hold `items[i]` items each (0: an empty shelf);
    /// shelf i sells ProductType value i + 1.
    ShelfParentHandler* MakeUnit(Vector3 at, const std::vector<int>& items) {
        GameObject* unitObject = GameObject::Create("Unit");
        unitObject->transform()->SetPosition(at);
        auto* unit = unitObject->AddComponent<ShelfParentHandler>();
        Transform* point = GameObject::Create("Point", unitObject->transform())->transform();
        // A child of the unit, so moving the unit also moves the spot where customers stand. For a
        // unit at z = 5 it lies at z = 3.5.
        point->SetLocalPosition({0, 0, -1.5f});
        unit->point = point;
        GameObject* holder = GameObject::Create("Shelves", unitObject->transform());
        holder->SetActive(false);
        for (std::size_t i = 0; i < items.size(); ++i) {
            GameObject* shelfObject = GameObject::Create("Shelf" + std::to_string(i), holder->transform());
            shelfObject->transform()->SetLocalPosition({0, 0.5f + 0.4f * static_cast<float>(i), 0});
            auto* shelf = shelfObject->AddComponent<ShelfHandler>();
            shelf->shelf.isOccupied = items[i] > 0;
            // The number of items on the shelf, which is the upper limit for currentTakenIndex.
            shelf->shelf.currentItemIndex = items[i];
            shelf->shelf.product.myProductType = static_cast<ProductType>(i + 1);
            for (int k = 0; k < items[i]; ++k) {
                GameObject* item = GameObject::Create("Item" + std::to_string(k), shelfObject->transform());
                item->transform()->SetLocalPosition({0.2f * static_cast<float>(k), 0, 0});
                // A scale other than 1 lets a test see that it is restored after the item was
                // taken.
                item->transform()->SetLocalScale(Vector3(0.5f));
                item->AddComponent<Product>();
                // Customers take items from entry 0 onwards, so the order of this list matters.
                shelf->shelf.objectT.push_back(item->transform());
            }
            unit->shelfHandlers.push_back(shelf);
        }
        return unit;
    }

    Customer* MakeCustomer(const std::string& name, Vector3 at, int looks = 3, bool withAgent = true) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* c = go->AddComponent<Customer>();
        // Left unset by tests that look at reservations or driving and not at walking.
        if (withAgent) c->agent = go->AddComponent<NavMeshAgent>();
        c->agentAnimator = go->AddComponent<Animator>();
        c->look = lookTarget;
        for (int k = 0; k < looks; ++k) {
            GameObject* look = GameObject::Create("Look" + std::to_string(k), go->transform());
            auto* cts = look->AddComponent<CustomerTransforms>();
            GameObject* bag = GameObject::Create("Bag", look->transform());
            bag->SetActive(false);
            // The tests read whether the bag is shown from the parent of bagT, so this extra level
            // must stay.
            cts->bagT = GameObject::Create("BagT", bag->transform())->transform();
            cts->firstT = GameObject::Create("FirstT", look->transform())->transform();
            cts->firstT->SetLocalPosition({0, 1, 0.4f});
            cts->card = GameObject::Create("Card", look->transform());
            cts->cash = GameObject::Create("Cash", look->transform());
            cts->card->SetActive(false);
            cts->cash->SetActive(false);
            // CTS and avatars run in parallel: the one drawn index picks from both.
            c->CTS.push_back(cts);
            c->avatars.push_back("Avatar" + std::to_string(k));
        }
        go->SetActive(false); // customers wait inactive until a pass picks them
        return c;
    }

    /// A customer that has its items and stands where it is, ready to queue.
    Customer* Shopper(const std::string& name, Vector3 at) {
        Customer* c = MakeCustomer(name, at);
        c->gameObject()->SetActive(true);
        engine.Frame(); // Start: initialPos
        // SetDemands would bring the customer to this state, but it is skipped here. BookSale
        // sends customers in again by it.
        c->customerState = CustomerState::atCounter;
        return c;
    }

    /// What the counter does once a sale is booked: the served customer leaves,
    /// every slot is freed, and waiting customers are sent into the queue again in list order.
    void BookSale(const std::vector<Customer*>& all) {
        // Slot 3 is the served one. A failed assertion leaves this helper but not the calling
        // test.
        Customer* served = counter->customerPositions[3].customer;
        ASSERT_NE(served, nullptr);
        served->customerState = CustomerState::goingOut;
        served->CompleteCheckout();
        // The slots are emptied before anyone is sent in again, otherwise the old entries would
        // still take up the queue.
        for (auto& slot : counter->customerPositions) {
            slot.isOccupied = false;
            slot.customer = nullptr;
        }
        counter->isStarted = false;
        // List order decides the new slots. A customer still on its way has inCheckout set and is
        // passed over, so its old slot may go to someone else.
        for (Customer* c : all)
            if (c->gameObject()->activeSelf() && c->customerState == CustomerState::atCounter && !c->inCheckout)
                c->GoToCheckout(counter);
    }

    bool RunUntil(const std::function<bool()>& condition, double seconds = 30.0) {
        return engine.RunUntil(condition, seconds);
    }

    /// Sends `c` shopping at `unit` (first walking in, as the spawner has it, unless it is already
    /// in the store); the flag turns true when the visit's routine is over.
    std::shared_ptr<bool> StartVisit(Customer* c, ShelfParentHandler* unit, bool walkIn = true) {
        // Shared between the routine and the test, so the flag stays valid whichever of them ends
        // first.
        auto done = std::make_shared<bool>(false);
        // The lambda captures nothing. Its arguments are copied into the coroutine frame, which
        // stays valid after StartVisit has returned.
        auto visit = [](Customer* who, ShelfParentHandler* at, CheckoutHandler* till, bool walk,
                        std::shared_ptr<bool> over) -> Task {
            if (walk) co_await who->ChangePlayer();
            co_await who->SetDemands(at, till);
            *over = true;
        };
        Routines::Start(visit(c, unit, counter, walkIn, done));
        return done;
    }
};

// --- Looks --------------------------------------------------------------------------------

TEST_F(CustomerFixture, ChangePlayerTakesOverOneLookAndEveryLookCanBeDrawn) {
    Customer* c = MakeCustomer("Anna", {5, 0, 0});
    c->gameObject()->SetActive(true);
    std::set<int> drawn;
    // Thirty draws from three looks make a missed one very unlikely, and the fixed seed keeps the
    // outcome the same.
    for (int round = 0; round < 30; ++round) {
        c->objT.push_back(c->transform()); // left over from an earlier visit
        Coroutine run = Routines::Start(c->ChangePlayer());
        ASSERT_TRUE(RunUntil([&] { return !run.running(); }, 2.0));

        const auto index = static_cast<std::size_t>(c->random);
        ASSERT_LT(index, c->CTS.size());
        drawn.insert(c->random);
        const CustomerTransforms* chosen = c->CTS[index];
        // Exactly one look may be active, so the look of the previous round has to be switched off
        // when the draw changes.
        for (const auto& look : c->CTS) EXPECT_EQ(look->gameObject()->activeSelf(), look.get() == chosen);
        EXPECT_EQ(chosen->transform()->GetSiblingIndex(), 0);
        EXPECT_EQ(c->agentAnimator->avatar, c->avatars[index]);
        EXPECT_EQ(c->bagT.get(), chosen->bagT.get());
        EXPECT_EQ(c->firstT.get(), chosen->firstT.get());
        EXPECT_EQ(c->cardG.get(), chosen->card.get());
        EXPECT_EQ(c->cashG.get(), chosen->cash.get());
        EXPECT_TRUE(c->objT.empty());
        EXPECT_TRUE(c->agent->enabled());
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2})) << "the last look must be drawable too";
    EXPECT_EQ(log.Count("AnnaChangePlayer"), 30u);
}

TEST_F(CustomerFixture, ChangePlayerWithoutLooksKeepsTheCurrentOne) {
    Customer* c = MakeCustomer("Bare", {5, 0, 0}, 0);
    c->gameObject()->SetActive(true);
    // With an empty list there is no index to draw, so the coroutine has to end with a warning and
    // leave CTS alone.
    Coroutine run = Routines::Start(c->ChangePlayer());
    ASSERT_TRUE(RunUntil([&] { return !run.running(); }, 2.0));
    EXPECT_TRUE(log.ContainsFragment("has no looks", LogLevel::Warning));
}

// --- The shopping list ------------------------------------------------------------------

struct ListCase {
    const char* name;
    std::vector<int> items; ///< items on each shelf of the unit
};

// The fixture is a plain Test, so the parameter has to come in through WithParamInterface.
class ShoppingList : public CustomerFixture, public ::testing::WithParamInterface<ListCase> {};

// Over many draws: demands pair one to one with the first shelves, each is within
// the budget rules, and exactly the demanded items are reserved.
TEST_P(ShoppingList, ReservesWhatItListsWithinTheBudget) {
    const ListCase& param = GetParam();
    int stocked = 0;
    for (int n : param.items) stocked += n > 0 ? 1 : 0;
    std::set<int> counts;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        Random::InitState(seed);
        // A new unit for each seed starts without reservations, so currentTakenIndex later equals
        // the amount of this one customer.
        ShelfParentHandler* unit = MakeUnit({0, 0, 5}, param.items);
        Customer* c = MakeCustomer("Shopper", {5, 0, 0}, 1, false);
        c->gameObject()->SetActive(true);
        // Start runs the coroutine up to its first wait. The whole list is made by then, so the
        // checks need no frame.
        Routines::Start(c->SetDemands(unit, counter));

        ASSERT_EQ(c->customerState, CustomerState::atShelf);
        ASSERT_EQ(static_cast<int>(c->shelfHandlers.size()), stocked);
        EXPECT_GE(c->howManyDemands, 1);
        // With 8 stocked shelves the limit is 9 / 2 - 1 = 3, with 5 it is 2 and with 4 it is 1.
        // The division rounds down, and max keeps one demand for a single shelf, where the formula
        // gives 0.
        EXPECT_LE(c->howManyDemands, std::max(1, (stocked + 1) / 2 - 1));
        ASSERT_LE(c->demands.size(), c->shelfHandlers.size());
        ASSERT_GE(c->demands.size(), 1u);
        counts.insert(static_cast<int>(c->demands.size()));

        int total = 0;
        for (std::size_t i = 0; i < c->shelfHandlers.size(); ++i) {
            const Shelf& shelf = c->shelfHandlers[i]->shelf;
            EXPECT_TRUE(shelf.isOccupied);
            if (i < c->demands.size()) {
                const CustomerDemand& d = c->demands[i];
                EXPECT_EQ(d.type, shelf.product.myProductType);
                EXPECT_GE(d.amount, 1);
                EXPECT_EQ(shelf.currentTakenIndex, d.amount);
                EXPECT_LE(shelf.currentTakenIndex, shelf.currentItemIndex);
                total += d.amount;
            } else {
                EXPECT_EQ(shelf.currentTakenIndex, 0);
            }
        }
        // maxDemand is what is left of the budget once the list is made, so the sum is the budget
        // at the start, which is at most 5.
        EXPECT_LE(total + c->maxDemand, 5);
        const int firstFree = c->shelfHandlers[0]->shelf.currentItemIndex;
        const int first = c->demands[0].amount;
        if (c->demands.size() == 1) {
            // The budget the amount was drawn under: the draw excludes its upper bound.
            const int cap = first + c->maxDemand;
            EXPECT_LE(cap, std::min(5, firstFree));
            // A budget of 1 leaves no room below an exclusive bound, so there the amount is 1 and
            // equals it.
            if (cap > 1) {
                EXPECT_LT(first, cap);
            }
        }
        if (firstFree <= 2) {
            EXPECT_EQ(first, 1) << "budget capped at " << firstFree;
        }
        // The first shelf caps the budget for the whole list. With 2 items there, the first demand
        // takes 1 and the second gets the remaining 1, although its own shelf holds 9.
        if (firstFree == 2 && c->demands.size() == 2) {
            EXPECT_EQ(c->demands[1].amount, 1);
            EXPECT_EQ(c->maxDemand, 0);
        }
        Destroy(unit->gameObject());
        Destroy(c->gameObject());
        engine.Frame();
    }
    // The limit on demands is 1 for up to four stocked shelves, so no seed may give a longer list.
    if (stocked <= 4) {
        EXPECT_EQ(counts, (std::set<int>{1}));
    }
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Units, ShoppingList,
                         ::testing::Values(ListCase{"OneShelfOneItem", {1}}, ListCase{"OneShelfTwoItems", {2}},
                                           ListCase{"OneShelfTenItems", {10}},
                                           ListCase{"ThreeStockedAndAnEmptyOne", {4, 0, 7, 12}},
                                           ListCase{"FiveShelvesFirstHasTwo", {2, 9, 9, 9, 9}},
                                           ListCase{"EightShelves", {12, 12, 12, 12, 12, 12, 12, 12}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(CustomerFixture, OneItemLeftMakesOneDemandOfOneAndUsesUpTheBudget) {
    ShelfParentHandler* unit = MakeUnit({0, 0, 5}, {1});
    Customer* c = MakeCustomer("Solo", {5, 0, 0}, 1, false);
    c->gameObject()->SetActive(true);
    Routines::Start(c->SetDemands(unit, counter));
    // One item caps the budget at 1, and the demand of 1 brings it to 0. currentTakenIndex then
    // equals currentItemIndex, so nothing is left to promise.
    ASSERT_EQ(c->demands.size(), 1u);
    EXPECT_EQ(c->demands[0].amount, 1);
    EXPECT_EQ(c->maxDemand, 0);
    EXPECT_EQ(unit->shelfHandlers[0]->shelf.currentTakenIndex, 1);
    EXPECT_FALSE(unit->shelfHandlers[0]->shelf.HasGoods()) << "the next customer finds nothing here";
}

TEST_F(CustomerFixture, AUnitWithoutGoodsSendsTheCustomerAwayAtOnce) {
    ShelfParentHandler* unit = MakeUnit({0, 0, 5}, {0, 0});
    unit->shelfHandlers[1]->shelf.isOccupied = true; // occupied but sold out
    Customer* c = MakeCustomer("Late", {5, 0, 0});
    c->gameObject()->SetActive(true);
    Coroutine run = Routines::Start(c->SetDemands(unit, counter));
    // The coroutine is over when Start returns, which means there was no walk and no wait.
    EXPECT_FALSE(run.running());
    EXPECT_FALSE(c->gameObject()->activeSelf());
    EXPECT_EQ(c->customerState, CustomerState::none);
    EXPECT_TRUE(c->demands.empty());
    EXPECT_TRUE(log.Contains("LateSetDemands"));
}

TEST_F(CustomerFixture, TwoCustomersNeverReserveTheSameItems) {
    ShelfParentHandler* unit = MakeUnit({0, 0, 5}, {3});
    int reserved = 0;
    // Five customers compete for three items, so the later ones find the shelf fully promised.
    // Their empty lists add nothing to the sum.
    for (int k = 0; k < 5; ++k) {
        Customer* c = MakeCustomer("C" + std::to_string(k), {5, 0, static_cast<float>(k)}, 1, false);
        c->gameObject()->SetActive(true);
        Routines::Start(c->SetDemands(unit, counter));
        for (const auto& d : c->demands) reserved += d.amount;
    }
    EXPECT_EQ(reserved, unit->shelfHandlers[0]->shelf.currentTakenIndex);
    EXPECT_LE(reserved, 3);
}

// --- A whole visit --------------------------------------------------------------------

TEST_F(CustomerFixture, AVisitTakesItemsFromTheTopQueuesAndLeaves) {
    ShelfParentHandler* unit = MakeUnit({0, 0, 5}, {4});
    Customer* c = MakeCustomer("Bea", {6, 0, 0});
    c->gameObject()->SetActive(true);
    // Start has to run before the position is noted, as this is the place the customer walks back
    // to in the end.
    engine.Frame();
    const Vector3 start = c->transform()->position();

    const auto shopped = StartVisit(c, unit);
    ASSERT_TRUE(RunUntil([&] { return *shopped; }));

    const Shelf& shelf = unit->shelfHandlers[0]->shelf;
    ASSERT_EQ(c->demands.size(), 1u);
    const int amount = c->demands[0].amount;
    ASSERT_EQ(static_cast<int>(c->objT.size()), amount);
    for (int k = 0; k < 4; ++k) {
        const Transform* item = shelf.objectT[static_cast<std::size_t>(k)];
        const bool taken = k < amount; // from the first entry (the highest slot) down
        EXPECT_EQ(item->GetComponent<Product>()->isPicked, taken) << k;
        if (taken) {
            EXPECT_EQ(c->objT[static_cast<std::size_t>(k)].get(), item);
            // A carried item is hidden and hangs under the bag, while the shelf's own list still
            // refers to it.
            EXPECT_EQ(item->parent(), c->bagT.get());
            EXPECT_FALSE(item->gameObject()->activeSelf());
            EXPECT_EQ(item->localScale(), Vector3(0.5f)) << "its scale is given back";
        }
    }
    EXPECT_EQ(shelf.currentItemIndex, 4) << "the counter lowers it when the sale is booked";
    EXPECT_EQ(shelf.currentTakenIndex, amount);
    EXPECT_TRUE(c->bagT->parent()->gameObject()->activeSelf()) << "the bag is shown";
    EXPECT_EQ(c->customerState, CustomerState::atCounter);
    EXPECT_EQ(c->mySPH.get(), unit);
    EXPECT_TRUE(c->inCheckout);

    // Into the highest slot; no sale and no checkout mode, so it stands there and waits.
    ASSERT_EQ(c->myCounterPositions, 3);
    EXPECT_TRUE(counter->customerPositions[3].isOccupied);
    EXPECT_EQ(counter->customerPositions[3].customer.get(), c);
    const Transform* point = counter->customerPositions[3].point;
    // The exact comparison is meant: on arrival the customer stands precisely on the slot point,
    // with its agent switched off.
    ASSERT_TRUE(RunUntil([&] { return c->transform()->position() == point->position(); }));
    EXPECT_FALSE(c->agent->enabled());
    EXPECT_EQ(c->pos.get(), point);
    engine.RunFor(0.2);
    // A dot product above 0.9 allows an error of about 25 degrees.
    EXPECT_GT(glm::dot(c->transform()->forward(), Vector3(0, 0, -1)), 0.9f) << "faces the look target";
    EXPECT_EQ(c->agentAnimator->currentState(), "Idle");
    EXPECT_TRUE(c->inCheckout) << "waits for checkout mode";
    // The longer wait shows that time alone does not end it while both counter flags are off.
    engine.RunFor(1.0);
    EXPECT_TRUE(c->inCheckout);

    // Checkout mode starts while a sale already runs: the counter refuses, the customer stops waiting.
    counter->isStarted = true;
    counter->canStart = true;
    ASSERT_TRUE(RunUntil([&] { return !c->inCheckout; }, 1.0));

    // Served and booked: it walks back to where it first stood and becomes idle.
    c->customerState = CustomerState::goingOut;
    // goingOut is set before the call, in the same order as in BookSale. The state none then marks
    // the end of the walk out.
    c->CompleteCheckout();
    ASSERT_TRUE(RunUntil([&] { return c->customerState == CustomerState::none; }));
    EXPECT_FALSE(c->gameObject()->activeSelf());
    EXPECT_TRUE(Near(c->transform()->position(), start, 0.6f));
    for (const char* text : {"BeaChangePlayer", "BeaSetDemands", "BeaGoToCheckout", "BeaCompleteCheckout"})
        EXPECT_TRUE(log.Contains(text)) << text;
}

TEST_F(CustomerFixture, AReturningCustomerWalksAgain) {
    ShelfParentHandler* unit = MakeUnit({0, 0, 5}, {12});
    Customer* c = MakeCustomer("Cid", {6, 0, 0});
    for (int visit = 0; visit < 2; ++visit) {
        // Leaving made the customer inactive, so the second visit has to wake it again.
        c->gameObject()->SetActive(true);
        const auto shopped = StartVisit(c, unit);
        ASSERT_TRUE(RunUntil([&] { return *shopped; })) << "visit " << visit;
        ASSERT_TRUE(RunUntil([&] { return c->myCounterPositions == 3 && !c->agent->enabled(); })) << visit;
        counter->isStarted = true; // stop it waiting for checkout mode
        counter->canStart = true;
        ASSERT_TRUE(RunUntil([&] { return !c->inCheckout; }, 1.0));
        // The inactive counter does not reset itself, so its flags and slots are cleared by hand.
        // Without this, slot 3 would still be taken on the second visit.
        counter->isStarted = counter->canStart = false;
        for (auto& slot : counter->customerPositions) {
            slot.isOccupied = false;
            slot.customer = nullptr;
        }
        c->customerState = CustomerState::goingOut;
        c->CompleteCheckout();
        ASSERT_TRUE(RunUntil([&] { return c->customerState == CustomerState::none; })) << visit;
    }
}

// --- The queue --------------------------------------------------------------------------

TEST_F(CustomerFixture, WithEveryQueueSlotTakenACustomerWaitsAndJoinsAfterTheNextSale) {
    counter->isStarted = true; // a sale runs, so arrivals just stand in their slots
    std::vector<Customer*> all;
    // The five stand in a row from x = -4.5 to x = 1.5, and 1.5 is where the fifth is expected to
    // remain.
    for (int k = 0; k < 5; ++k) all.push_back(Shopper("Q" + std::to_string(k), {-4.5f + 1.5f * k, 0, 2}));
    for (Customer* c : all) c->GoToCheckout(counter);

    // The highest free slot is handed out first, so customer k gets slot 3 - k.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(all[static_cast<std::size_t>(k)]->myCounterPositions, 3 - k);
        EXPECT_EQ(counter->customerPositions[static_cast<std::size_t>(3 - k)].customer.get(),
                  all[static_cast<std::size_t>(k)]);
    }
    Customer* fifth = all[4];
    // -1 means no slot. With inCheckout false and the state still atCounter, BookSale will send
    // this customer in later.
    EXPECT_EQ(fifth->myCounterPositions, -1);
    EXPECT_FALSE(fifth->inCheckout);
    EXPECT_EQ(fifth->customerState, CustomerState::atCounter);
    EXPECT_TRUE(log.Contains("Q4 finds every queue slot taken and waits for the next sale."));

    // BookSale skips customers that are still walking, so all four must have arrived before it is
    // called.
    ASSERT_TRUE(RunUntil([&] {
        for (int k = 0; k < 4; ++k)
            if (all[static_cast<std::size_t>(k)]->inCheckout) return false;
        return true;
    }));
    EXPECT_TRUE(Near(fifth->transform()->position(), {1.5f, 0, 2}, 0.3f)) << "it waits where it stood";

    // The sale of slot 3 is booked: the other four are sent in again, the waiting one included.
    BookSale(all);
    // With customer 0 gone, the others move up by one slot and the fifth gets the one that is
    // left.
    EXPECT_EQ(all[1]->myCounterPositions, 3);
    EXPECT_EQ(all[2]->myCounterPositions, 2);
    EXPECT_EQ(all[3]->myCounterPositions, 1);
    EXPECT_EQ(fifth->myCounterPositions, 0);
    EXPECT_EQ(counter->customerPositions[0].customer.get(), fifth);
    const Transform* point = counter->customerPositions[0].point;
    ASSERT_TRUE(RunUntil([&] { return fifth->transform()->position() == point->position(); }));
    ASSERT_TRUE(RunUntil([&] { return all[0]->customerState == CustomerState::none; }));
}

TEST_F(CustomerFixture, ACustomerWhoseSlotIsFreedOnTheWayTakesAnotherOne) {
    counter->isStarted = true;
    Customer* a = Shopper("A", {-3, 0, 6});
    Customer* b = Shopper("B", {4, 0, -3});
    Customer* late = Shopper("Late", {-4, 0, 8}); // far from the queue
    // The order of the calls gives slot 3 to A and slot 2 to B, which leaves slot 1 for Late.
    a->GoToCheckout(counter);
    b->GoToCheckout(counter);
    ASSERT_TRUE(RunUntil([&] { return !a->inCheckout && !b->inCheckout; })) << "both stand in their slots";
    late->GoToCheckout(counter);
    ASSERT_EQ(late->myCounterPositions, 1);

    // A sale is booked while Late walks: A leaves, B takes slot 3 and a newcomer slot 2;
    // Late's slot 1 is free now and it must not count on it.
    Customer* newcomer = Shopper("New", {3, 0, -2});
    // Late is skipped because it is still walking, so slot 1 is empty although Late is heading for
    // it.
    BookSale({a, b, newcomer, late});
    counter->isStarted = true; // B's sale begins
    Customer* other = Shopper("Other", {2, 0, -3});
    other->GoToCheckout(counter);
    ASSERT_EQ(other->myCounterPositions, 1) << "takes the slot Late had";

    // Late must notice that its slot now belongs to Other and choose again. Slots 3, 2 and 1 are
    // held by then, so 0 is left.
    ASSERT_TRUE(RunUntil([&] { return !late->inCheckout; }));
    EXPECT_TRUE(log.Contains("Late lost its queue slot on the way and takes another one."));
    ASSERT_EQ(late->myCounterPositions, 0);
    EXPECT_EQ(counter->customerPositions[0].customer.get(), late);
    EXPECT_EQ(late->transform()->position(), counter->customerPositions[0].point->position());
    std::set<int> slots;
    for (Customer* c : {b, newcomer, other, late}) slots.insert(c->myCounterPositions);
    EXPECT_EQ(slots.size(), 4u) << "no two customers share a slot";
}

TEST_F(CustomerFixture, HoldingOutTheCardAtTheServedSlotPlaysGiveCard) {
    counter->isStarted = true;
    Customer* c = Shopper("Dee", {0, 0, -1});
    // ChangePlayer sets cardG from the drawn look, so it has to finish before the card can be
    // shown.
    Coroutine look = Routines::Start(c->ChangePlayer());
    ASSERT_TRUE(RunUntil([&] { return !look.running(); }));
    c->cardG->SetActive(true);
    // Names slot 3, the one an empty queue hands out first, as the slot being served.
    counter->currentCustomer = 3;
    c->GoToCheckout(counter);
    ASSERT_TRUE(RunUntil([&] { return !c->inCheckout; }));
    EXPECT_EQ(c->agentAnimator->currentState(), "Give Card");
}

// --- References held across waits ------------------------------------------------------

TEST_F(CustomerFixture, ACustomerWhoseItemsVanishedLeavesWithoutQueueing) {
    // The shelf goes while the customer walks to it, or its items do.
    for (bool shelfGoes : {true, false}) {
        SCOPED_TRACE(shelfGoes ? "shelf removed" : "items removed");
        ShelfParentHandler* unit = MakeUnit({0, 0, 5}, {6});
        Customer* c = MakeCustomer("Eve", {8, 0, 0});
        c->gameObject()->SetActive(true);
        engine.Frame();
        const Vector3 start = c->transform()->position();
        const auto shopped = StartVisit(c, unit);
        // Waiting for atShelf makes sure that goods are reserved before they are taken away.
        ASSERT_TRUE(RunUntil([&] { return c->customerState == CustomerState::atShelf; }, 1.0));
        ASSERT_EQ(c->demands.size(), 1u);
        engine.RunFor(0.5);
        // Read before anything is destroyed, because the branch in which the shelf survives uses
        // it again.
        ShelfHandler* shelf = unit->shelfHandlers[0];
        if (shelfGoes) {
            Destroy(shelf->gameObject());
        } else {
            for (auto& item : shelf->shelf.objectT) Destroy(item->gameObject());
        }
        ASSERT_TRUE(RunUntil([&] { return *shopped; }));
        EXPECT_TRUE(c->objT.empty());
        EXPECT_EQ(c->demands[0].amount, 0) << "nothing is booked for it";
        EXPECT_TRUE(log.ContainsFragment("Eve found only 0 of", LogLevel::Warning));
        // A destroyed shelf cannot be read, so the returned promise is checked when just the items
        // went.
        if (!shelfGoes) {
            EXPECT_EQ(shelf->shelf.currentTakenIndex, 0) << "the promise goes back to the shelf";
        }

        EXPECT_EQ(c->myCounterPositions, -1);
        for (const CustomerPosition& slot : counter->customerPositions) EXPECT_FALSE(slot.isOccupied);
        EXPECT_FALSE(log.Contains("EveGoToCheckout"));
        EXPECT_FALSE(c->bagT->parent()->gameObject()->activeSelf()) << "the empty bag is put away";
        ASSERT_TRUE(RunUntil([&] { return c->customerState == CustomerState::none; }));
        EXPECT_FALSE(c->gameObject()->activeSelf());
        EXPECT_TRUE(Near(c->transform()->position(), start, 0.6f)) << "it walked back out";
        // Objects and log lines of the first pass are removed, or its warning would satisfy the
        // checks of the second.
        Destroy(unit->gameObject());
        Destroy(c->gameObject());
        engine.Frame();
        log.Clear();
    }
}

TEST_F(CustomerFixture, AnItemDestroyedInFlightIsDroppedFromTheBag) {
    ShelfParentHandler* unit = MakeUnit({0, 0, 5}, {12});
    Shelf& shelf = unit->shelfHandlers[0]->shelf;
    // Starts close to the unit, whose point lies at (0, 0, 3.5), so the walk to the shelf is
    // short.
    Customer* c = MakeCustomer("Fay", {1, 0, 3});
    c->gameObject()->SetActive(true);
    engine.Frame();
    const auto shopped = StartVisit(c, unit, false);
    ASSERT_GE(c->demands.size(), 1u);
    Ref<Transform> first = shelf.objectT[0];
    // The item is listed in objT before the visit is over, so it can be destroyed while the
    // customer is still busy.
    ASSERT_TRUE(RunUntil([&] { return c->objT.size() == 1; }));
    ASSERT_EQ(c->objT[0].get(), first.get());
    Destroy(first->gameObject());
    ASSERT_TRUE(RunUntil([&] { return *shopped; }));
    for (const auto& item : c->objT) EXPECT_TRUE(item);
    // The amount on the list is not lowered for the lost item, so the bag ends up one short of it.
    EXPECT_EQ(static_cast<int>(c->objT.size()), c->demands[0].amount - 1);
}

TEST_F(CustomerFixture, ACounterRemovedWhileTheCustomerWaitsEndsTheWait) {
    Customer* c = Shopper("Gus", {0, 0, -2});
    c->GoToCheckout(counter);
    // The agent goes off on arrival, after which the customer waits at its slot because no sale is
    // running.
    ASSERT_TRUE(RunUntil([&] { return !c->agent->enabled(); }));
    engine.RunFor(0.5);
    ASSERT_TRUE(c->inCheckout) << "waiting for checkout mode";
    // The fixture's pointer refers to a removed object from here on, so nothing below may use
    // counter.
    Destroy(counter->gameObject());
    ASSERT_TRUE(RunUntil([&] { return !c->inCheckout; }, 1.0));
    EXPECT_EQ(c->customerState, CustomerState::atCounter);
}

TEST_F(CustomerFixture, ACustomerDestroyedWhileShoppingReleasesItsCaller) {
    ShelfParentHandler* unit = MakeUnit({0, 0, 5}, {6});
    Customer* c = MakeCustomer("Hal", {8, 0, 0});
    c->gameObject()->SetActive(true);
    bool resumed = false;
    // The lambda captures by reference and stays in a local until the test ends, so its captures
    // are valid while the coroutine is suspended.
    auto pass = [&]() -> Task {
        // A Ref turns false once the customer is destroyed, where a raw pointer would dangle
        // across the wait.
        Ref<Customer> held = c;
        co_await held->SetDemands(unit, counter);
        resumed = true;
        EXPECT_FALSE(held);
    };
    Routines::Start(pass());
    engine.RunFor(0.5);
    // The awaiting routine must be resumed although the customer that ran the inner coroutine is
    // gone, otherwise its caller would wait forever.
    Destroy(c->gameObject());
    ASSERT_TRUE(RunUntil([&] { return resumed; }, 1.0));
}

// --- Furniture moved while customers walk to it -----------------------------------------

TEST_F(CustomerFixture, ACustomerOnItsWayFollowsAUnitThatIsMoved) {
    ShelfParentHandler* unit = MakeUnit({0, 0, 5}, {6});
    Customer* c = MakeCustomer("Ivy", {8, 0, 0});
    c->gameObject()->SetActive(true);
    const auto shopped = StartVisit(c, unit, false);
    engine.RunFor(0.5);
    ASSERT_FALSE(*shopped);
    // The stand point moves along from (0, 0, 3.5) to (-8, 0, 8.5), so the customer has to renew
    // its target during the walk.
    unit->transform()->SetPosition({-8, 0, 10}); // the player sets it down elsewhere
    ASSERT_TRUE(RunUntil([&] { return !c->objT.empty(); }));
    EXPECT_TRUE(Near(c->transform()->position(), unit->point->position(), 0.7f))
        << "takes its items standing at the unit's new place";
    ASSERT_TRUE(RunUntil([&] { return *shopped; }));
}

TEST_F(CustomerFixture, ACustomerWhoseUnitIsGoneGivesBackItsReservationsAndLeaves) {
    ShelfParentHandler* unit = MakeUnit({0, 0, 5}, {6, 0});
    ShelfHandler* kept = unit->shelfHandlers[0];
    // Detached, so that destroying the unit leaves this shelf and its reservation can still be
    // read.
    kept->transform()->SetParent(nullptr, true); // a shelf that outlives its unit
    Customer* c = MakeCustomer("Jon", {8, 0, 0});
    c->gameObject()->SetActive(true);
    const auto shopped = StartVisit(c, unit, false);
    engine.RunFor(0.5);
    // Without a reservation at this point, the zero expected later would prove nothing.
    ASSERT_GT(kept->shelf.currentTakenIndex, 0);
    Destroy(unit->gameObject());
    ASSERT_TRUE(RunUntil([&] { return *shopped; }, 2.0));
    EXPECT_EQ(kept->shelf.currentTakenIndex, 0) << "its promise goes back to the shelf";
    EXPECT_TRUE(c->demands.empty());
    // goingOut covers the walk to the exit, and none follows when it is over.
    EXPECT_EQ(c->customerState, CustomerState::goingOut);
    EXPECT_TRUE(log.ContainsFragment("shelf unit is gone", LogLevel::Warning));
    ASSERT_TRUE(RunUntil([&] { return c->customerState == CustomerState::none; }));
    EXPECT_FALSE(c->inCheckout) << "never queues";
}

// --- One customer, one driver ------------------------------------------------------------

TEST_F(CustomerFixture, OnlyOnePassDrivesACustomer) {
    Customer* c = MakeCustomer("Ivy", {5, 0, 0}, 2, false);
    EXPECT_FALSE(c->isDriven());
    // TryDrive works as a claim: it returns true to the caller that gets it and false to others
    // until EndDrive releases it.
    EXPECT_TRUE(c->TryDrive());
    EXPECT_FALSE(c->TryDrive()) << "a second pass must leave it alone";
    EXPECT_TRUE(c->isDriven());
    c->EndDrive();
    EXPECT_TRUE(c->TryDrive());
}

TEST_F(CustomerFixture, OverlappingRequestsOnOneCustomerRunOnce) {
    ShelfParentHandler* unit = MakeUnit({0, 0, 5}, {12, 12});
    Customer* c = MakeCustomer("Jo", {5, 0, 0}, 2, false);
    c->gameObject()->SetActive(true);

    Coroutine first = Routines::Start(c->ChangePlayer());
    // The second call ends at once while the first still runs, and it adds no log line.
    Coroutine second = Routines::Start(c->ChangePlayer());
    EXPECT_FALSE(second.running());
    EXPECT_EQ(log.Count("JoChangePlayer"), 1u);
    // The look change has to end first, so that what follows is about overlapping SetDemands calls
    // alone.
    ASSERT_TRUE(RunUntil([&] { return !first.running(); }, 2.0));

    const auto reserved = [&] {
        return unit->shelfHandlers[0]->shelf.currentTakenIndex + unit->shelfHandlers[1]->shelf.currentTakenIndex;
    };
    Routines::Start(c->SetDemands(unit, counter));
    // The first call reserves before its first wait, so the count is ready here and a second
    // reservation would raise it.
    const int once = reserved();
    EXPECT_GE(once, 1);
    Coroutine again = Routines::Start(c->SetDemands(unit, counter));
    EXPECT_FALSE(again.running());
    EXPECT_EQ(reserved(), once) << "no second reservation";
    EXPECT_EQ(log.Count("JoSetDemands"), 1u);
}

} // namespace
