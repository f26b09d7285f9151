/*
 * Drives GameManager through real engine objects and checks what it leaves behind: its shelf list,
 * sign and panel visibility, saved values, log lines and analytics events. A fixture assembles a
 * small store, and saved values written before Build act as the state left by an earlier session.
 * Build returns with the manager already started, so shelf and name results can be read at once.
 * Delayed or multi-step work, such as re-applying the open state or a customer pass, advances only
 * as the tests run frames.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/StopRequest.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/GameManager.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "game/customers/Customer.hpp"
#include "game/customers/CustomerTransforms.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/interaction/ObjectMover.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using namespace game;

namespace {

// Members are initialised in declaration order, so the preferences scope and the engine exist
// before the first GameObject::Create, and are torn down after the captures below them.
class GameManagerFixture : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    Engine engine;
    LogCapture log;
    AnalyticsCapture analytics;
    GameObject* templates = GameObject::Create("Templates");
    GameManager* manager = nullptr;
    GameObject* openSign = GameObject::Create("OpenSign");
    GameObject* closeSign = GameObject::Create("CloseSign");
    GameObject* namePanel = GameObject::Create("NamePanel");
    InputField* nameField = GameObject::Create("NameField")->AddComponent<InputField>();
    WorldText* board = GameObject::Create("Board")->AddComponent<WorldText>();

    int room = 10; ///< added units the store has room for

    // Keeps unit templates inactive through their parent, so their components do not wake. The
    // stop test relies on this: a waking template would count as a copy.
    void SetUp() override { templates->SetActive(false); }

    // sceneUnits is how many units are in the list before any saved ones are added. dressTemplate
    // runs before the manager exists, so whatever it attaches is carried by every rebuilt copy.
    GameManager* Build(int sceneUnits, const std::function<void(GameObject*)>& dressTemplate = {}) {
        GameObject* unitTemplate = GameObject::Create("ShelfUnit", templates->transform());
        GameObject::Create("Rack", unitTemplate->transform())->AddComponent<ShelfParentHandler>();
        if (dressTemplate) dressTemplate(unitTemplate);
        // Holds back start-up until this function returns. Without it the manager could wake
        // inside AddComponent, before its template, room limit, signs and name widgets are
        // assigned.
        DeferLifecycle hold;
        manager = GameObject::Create("GameManager")->AddComponent<GameManager>();
        manager->ShelfTemplate = unitTemplate;
        manager->maxAditionalShelfCount = room;
        for (int i = 0; i < sceneUnits; ++i)
            manager->shelfParentHandlers.push_back(
                GameObject::Create("Shelf" + std::to_string(i + 1))->AddComponent<ShelfParentHandler>());
        manager->openSign = openSign;
        manager->closeSign = closeSign;
        manager->enterName = nameField;
        manager->shopName = board;
        manager->enterShopName = {namePanel};
        return manager;
    }
};

TEST_F(GameManagerFixture, AddedUnitsAreRebuiltWithStableNumberedNames) {
    Prefs::SetInt("shelfCount", 2);
    Build(5);
    ASSERT_EQ(manager->shelfParentHandlers.size(), 7u);
    EXPECT_EQ(manager->AditionalShelfCount, 2);
    // The handler sits on the template's child, so the numbered name is one level up. The number
    // is the list position plus one: after 5 scene units, index 5 is unit 6.
    EXPECT_EQ(manager->shelfParentHandlers[5]->transform()->parent()->gameObject()->name, "ShelfUnit(Clone)6");
    EXPECT_EQ(manager->shelfParentHandlers[6]->transform()->parent()->gameObject()->name, "ShelfUnit(Clone)7");
    // Just the two rebuilt units are registered as movable; the five scene units are not.
    EXPECT_EQ(ObjectMover::Instance()->movableObjects.size(), 2u);

    // ssave stores the counter and not the list size: the list still holds 7 handlers here while 3
    // is written.
    manager->AditionalShelfCount = 3;
    manager->ssave();
    EXPECT_EQ(Prefs::GetInt("shelfCount"), 3);
}

TEST_F(GameManagerFixture, ASavedUnitCountBeyondTheStoresRoomRebuildsOnlyWhatFits) {
    const struct {
        std::int32_t saved;
        int rebuilt;
        const char* error; ///< null: none
    } cases[] = {
        {0, 0, nullptr},
        {10, 10, nullptr},
        {11, 10, "Saved value \"shelfCount\" = 11 is outside [0, 10]; using 10 instead."},
        {2147483647, 10, "Saved value \"shelfCount\" = 2147483647 is outside [0, 10]; using 10 instead."},
        {-3, 0, "Saved value \"shelfCount\" = -3 is outside [0, 10]; using 0 instead."},
    };
    // Each round has its own preferences and log capture, so an error line from one saved value
    // cannot satisfy or spoil the next. For 11 saved, 10 units are rebuilt, giving 5 + 10 = 15
    // handlers and one error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ScopedPrefs fresh;
        LogCapture lines;
        Prefs::SetInt("shelfCount", c.saved);
        Build(5);
        EXPECT_EQ(manager->shelfParentHandlers.size(), 5u + c.rebuilt);
        EXPECT_EQ(manager->AditionalShelfCount, c.rebuilt);
        if (c.error)
            EXPECT_EQ(lines.Count(c.error), 1u);
        else
            EXPECT_FALSE(lines.ContainsFragment("shelfCount", LogLevel::Error));
        // The limit applies to the running count alone; start-up must not write the reduced number
        // back.
        EXPECT_EQ(Prefs::GetInt("shelfCount"), c.saved) << "the saved count is left for the player's next placement";
        // Every round builds another manager, so the old one is destroyed and a frame run before
        // the next Build.
        Destroy(manager->gameObject());
        engine.Frame();
    }
}

/// Raises a stop request when the n-th copy of its unit wakes.
class StopOnCopy : public Component {
public:
    // Both counters are static, shared by all copies and kept between tests, so a test must set
    // them before Build.
    static inline int copies = 0;
    static inline int stopAt = 0;
    void Awake() override {
        // Equality raises the request once, at the chosen copy; later copies do not raise it
        // again.
        if (++copies == stopAt) StopRequest::Raise();
    }
};

TEST_F(GameManagerFixture, AStopRequestCutsTheRebuildShort) {
    StopOnCopy::copies = 0;
    StopOnCopy::stopAt = 3;
    Prefs::SetInt("shelfCount", 10);
    // The third copy raises the request while it is being created, so it still joins the list: 1
    // scene unit plus 3 copies, with the other 7 skipped.
    Build(1, [](GameObject* unit) { unit->AddComponent<StopOnCopy>(); });
    // The request is global state, so it is cleared before it can reach later tests.
    StopRequest::Clear();
    EXPECT_EQ(manager->shelfParentHandlers.size(), 1u + 3u);
    EXPECT_TRUE(log.Contains("GameManager: stopping, so only 3 of 10 added shelf units were rebuilt"));
    EXPECT_EQ(Prefs::GetInt("shelfCount"), 10) << "units not rebuilt are not forgotten";
}

TEST_F(GameManagerFixture, ShopNameEntryShowsUntilANameIsSavedInUpperCase) {
    Build(1);
    EXPECT_EQ(board->text, "CLOTH SHOP");
    EXPECT_TRUE(namePanel->activeSelf());
    // Changing the text is enough to upper-case the field, save the name and update the board;
    // ConfirmShopName is not called. The accented letter shows that conversion goes beyond ASCII.
    nameField->SetText("joão's mart");
    EXPECT_EQ(nameField->text(), "JOÃO'S MART");
    EXPECT_EQ(Prefs::GetString("MarketName"), "JOÃO'S MART");
    EXPECT_EQ(board->text, "JOÃO'S MART");
}

TEST_F(GameManagerFixture, ABlankShopNameIsRefusedAndNeverSaved) {
    GameObject* refused = GameObject::Create("Refused");
    refused->SetActive(false);
    // Assigned after start-up, which works because the object is needed only once a name is
    // confirmed.
    Build(1)->shopNameRefused = refused;
    for (const char* blank : {"", "   ", " \t "}) {
        nameField->SetText(blank);
        manager->ConfirmShopName();
        EXPECT_TRUE(refused->activeSelf()) << '"' << blank << '"';
        EXPECT_TRUE(namePanel->activeSelf()) << '"' << blank << '"';
        EXPECT_FALSE(Prefs::HasKey("MarketName")) << '"' << blank << '"';
        EXPECT_EQ(board->text, "CLOTH SHOP");
    }
    // Surrounding spaces do not make a name blank and are not trimmed: " corner " is saved as "
    // CORNER ". Confirming it also hides the earlier refusal.
    nameField->SetText(" corner ");
    manager->ConfirmShopName();
    EXPECT_FALSE(refused->activeSelf());
    EXPECT_FALSE(namePanel->activeSelf());
    EXPECT_EQ(Prefs::GetString("MarketName"), " CORNER ");
    // Emptying the field afterwards keeps the saved name.
    nameField->SetText("");
    EXPECT_EQ(Prefs::GetString("MarketName"), " CORNER ");
}

TEST_F(GameManagerFixture, APresentButEmptyNameHidesTheEntry) {
    Prefs::SetString("MarketName", "");
    Build(1);
    // A stored key is enough to replace the default title and keep the entry panel hidden.
    EXPECT_EQ(board->text, "");
    EXPECT_FALSE(namePanel->activeSelf());
}

TEST_F(GameManagerFixture, TheSavedOpenStateIsReappliedTwoSecondsAfterTheStart) {
    SaveCodec::SetFlag("ShopOpenStatus", false);
    Build(1);
    // The two runs bracket the delay: nothing is sent at 1.9 seconds, and the event has arrived by
    // 2.1.
    engine.RunFor(1.9);
    EXPECT_EQ(analytics.Count("Shop_OPen_Close :False"), 0u);
    engine.RunFor(0.2);
    EXPECT_TRUE(analytics.Contains("Shop_OPen_Close :False", "_CheckoutHandler", "Clicked"));
    EXPECT_FALSE(openSign->activeSelf());
    EXPECT_TRUE(closeSign->activeSelf());

    // A direct call acts without the delay: it swaps the signs, saves the flag and sends its event
    // before any further frame.
    manager->OpenCloseShop(true);
    EXPECT_TRUE(openSign->activeSelf());
    EXPECT_FALSE(closeSign->activeSelf());
    EXPECT_TRUE(SaveCodec::GetFlag("ShopOpenStatus"));
    EXPECT_EQ(Prefs::GetInt("ShopOpenCloseTut"), 1);
    EXPECT_TRUE(analytics.Contains("Shop_OPen_Close :True", "_CheckoutHandler", "Clicked"));
}

TEST_F(GameManagerFixture, DropAndBinDoNothingWithoutACarriedBox) {
    Build(1);
    manager->DropCurrentBox();
    manager->DisposeCurrentBox(GameObject::Create("Bin")->transform());
    EXPECT_EQ(analytics.Count("Drop_PickedBox"), 0u);
    EXPECT_EQ(analytics.Count("DisPose_PickedBox"), 0u);
}

TEST_F(GameManagerFixture, APassWaitsForTheOpenShopAndSendsNobodyWhenNoShelfHasGoods) {
    Build(2);
    std::vector<Customer*> customers;
    for (int i = 0; i < 3; ++i) {
        GameObject* body = GameObject::Create("Customer" + std::to_string(i));
        customers.push_back(body->AddComponent<Customer>());
        // An inactive body marks the customer as idle and available to a pass.
        body->SetActive(false);
        manager->customer.push_back(customers.back());
    }
    SaveCodec::SetFlag("ShopOpenStatus", false);
    engine.RunFor(2.1); // the start re-applies the closed state
    manager->StartCustomerBehaviour();
    engine.RunFor(1.0);
    EXPECT_EQ(log.Count("StartCustomerBehaviour"), 0u); // waiting at the first idle customer

    // The flag is written directly instead of through OpenCloseShop, which would start a pass of
    // its own. Three log lines, one per customer, therefore come from the waiting pass noticing
    // the change.
    SaveCodec::SetFlag("ShopOpenStatus", true);
    engine.RunFor(1.0);
    EXPECT_EQ(log.Count("StartCustomerBehaviour"), 3u);
    // With no goods to fetch, every customer must end up idle again: inactive, without a state and
    // no longer driven.
    for (Customer* c : customers) {
        EXPECT_FALSE(c->gameObject()->activeSelf());
        EXPECT_EQ(c->customerState, CustomerState::none);
        EXPECT_FALSE(c->isDriven());
    }
}

TEST_F(GameManagerFixture, APassRunsOnWhileTheManagerIsInactive) {
    Build(1);
    std::vector<Customer*> customers;
    for (int i = 0; i < 2; ++i) {
        GameObject* body = GameObject::Create("Customer" + std::to_string(i));
        customers.push_back(body->AddComponent<Customer>());
        body->SetActive(false);
        manager->customer.push_back(customers.back());
    }
    engine.RunFor(2.1);
    SaveCodec::SetFlag("ShopOpenStatus", true);
    manager->StartCustomerBehaviour();
    // A single frame leaves the pass partway through its first customer, so the deactivation below
    // interrupts work in progress.
    engine.Frame(); // the first customer is changing its look
    ASSERT_TRUE(customers[0]->isDriven());
    manager->gameObject()->SetActive(false);
    engine.RunFor(1.0);
    EXPECT_EQ(log.Count("StartCustomerBehaviour"), 2u);
    for (Customer* c : customers) EXPECT_FALSE(c->isDriven()) << c->name();

    // Adds one log line for each of the two customers, taking the total from 2 to 4.
    manager->OpenCloseShop(true); // still inactive: the pass starts all the same
    engine.RunFor(1.0);
    EXPECT_EQ(log.Count("StartCustomerBehaviour"), 4u);
}

} // namespace
