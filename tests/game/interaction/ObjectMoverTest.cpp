#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/navigation/NavMeshObstacle.hpp"
#include "engine/navigation/NavMeshSurface.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Outline.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "game/checkout/CardPaymentCheckout.hpp"
#include "game/checkout/CashPaymentCheckout.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/GameManager.hpp"
#include "game/customers/Customer.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/delivery/PendingDeliveryList.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/delivery/PlayerHandler.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/guidance/InstructionHandler.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/interaction/ObjectMover.hpp"
#include "game/interaction/SaveLoadTransform.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

using namespace engine;

namespace {

// Turns degrees into radians for std::sin and std::cos.
constexpr float DegToRad = 3.14159265f / 180.0f;

/// A camera at the origin looking along +Z, a mover with its four buttons, a 20 x 20 placement
/// area round the origin and a game manager; units are 1 x 2 x 0.5 boxes with a tinted renderer.
class Mover : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;
    Camera* camera = nullptr;
    game::ObjectMover* mover = nullptr;
    game::GameManager* manager = nullptr;
    Button* hand = nullptr;
    GameObject* priceUI = nullptr;
    GameObject* priceDone = nullptr;
    GameObject* tutorialBox = nullptr;
    GameObject* pickUp = nullptr;
    Button* drop = nullptr;
    Button* left = nullptr;
    Button* right = nullptr;
    // Two collider layers that differ only in whether the mover's mask includes them.
    static constexpr int Blocking = 8;
    static constexpr int Harmless = 9;

    void SetUp() override {
        GameObject* eye = GameObject::Create("Camera");
        eye->tag = "MainCamera";
        eye->transform()->SetPosition({0.0f, 1.6f, 0.0f});
        camera = eye->AddComponent<Camera>();

        GameObject* hud = GameObject::Create("HUD");
        auto button = [&](const char* name) {
            Button* b = GameObject::Create(name, hud->transform())->AddComponent<Button>();
            b->gameObject()->SetActive(false);
            return b;
        };
        hand = button("Hand");
        drop = button("Drop");
        left = button("Left");
        right = button("Right");
        pickUp = button("Pick Up")->gameObject();
        priceUI = GameObject::Create("Price Panel", hud->transform());
        priceUI->SetActive(false);
        auto* ui = hud->AddComponent<game::UIHandler>();
        ui->interactHandBtn = hand;
        ui->priceUI = priceUI;
        auto* pricePanel = priceUI->AddComponent<game::ShelfItemPriceUIHandler>();
        priceDone = GameObject::Create("Price Done", hud->transform());
        priceDone->SetActive(false);
        pricePanel->priceDone = priceDone;
        ui->shelfItemPriceUIHandler = pricePanel;

        tutorialBox = GameObject::Create("Tutorial Box", hud->transform());
        tutorialBox->SetActive(false);
        GameObject::Create("TutorialManager")->AddComponent<game::TutorialManager>()->tutObj = tutorialBox;
        GameObject::Create("InstructionHandler")->AddComponent<game::InstructionHandler>();
        manager = GameObject::Create("GameManager")->AddComponent<game::GameManager>();
        GameObject::Create("Player")->AddComponent<game::PlayerHandler>();

        GameObject* area = GameObject::Create("Placement Area");
        auto* bounds = area->AddComponent<BoxCollider>();
        bounds->size = {20.0f, 2.0f, 20.0f};
        bounds->SetEnabled(false);

        mover = GameObject::Create("ObjectMover")->AddComponent<game::ObjectMover>();
        mover->pickUpButton = pickUp;
        mover->dropButton = drop;
        mover->rotateLeftButton = left;
        mover->rotateRightButton = right;
        mover->boundary = bounds;
        mover->radius = {0.45f, 0.9f, 0.2f};
        mover->canCheckForCollisions = true;
        mover->excludedLayers = 1u << Blocking;
    }

    /// A movable unit standing on the floor at `at`; `fromTheStart` as the scene's own units.
    GameObject* Unit(const std::string& name, Vector3 at, bool fromTheStart = true) {
        GameObject* unit = GameObject::Create(name);
        unit->tag = "Movable";
        unit->transform()->SetPosition(at);
        GameObject* body = GameObject::Create("Body", unit->transform());
        body->layer = Blocking; // its own body never blocks it
        // Raises the 2 m high body by half its height, so the unit's own origin lies on the floor.
        body->transform()->SetLocalPosition({0.0f, 1.0f, 0.0f});
        body->AddComponent<BoxCollider>()->size = {1.0f, 2.0f, 0.5f};
        GameObject* back = GameObject::Create("Back", unit->transform());
        auto* renderer = back->AddComponent<MeshRenderer>();
        // The outline starts off, so finding it enabled means the mover highlighted the unit.
        back->AddComponent<Outline>()->SetEnabled(false);
        GameObject::Create("Racks", unit->transform())->AddComponent<game::ShelfParentHandler>();
        auto* placement = unit->AddComponent<game::SaveLoadTransform>();
        placement->MeshRenderer = renderer;
        // False marks a unit bought during play, which is counted when it is first set down; true
        // marks one that belongs to the store already.
        placement->canCheck = fromTheStart;
        mover->movableObjects.emplace_back(unit); // as the scene and the game manager list them
        return unit;
    }

    /// A unit `distance` from the eye at eye height, `degrees` off the view to the right.
    GameObject* UnitAt(const std::string& name, float distance, float degrees) {
        // The view runs along +Z, so sine gives the sideways offset and cosine the depth; negative
        // degrees lie to the left.
        const float a = degrees * DegToRad;
        return Unit(name, Vector3(std::sin(a) * distance, 1.6f, std::cos(a) * distance));
    }

    static Color Tint(GameObject* unit) {
        return unit->GetComponent<game::SaveLoadTransform>()->MeshRenderer->material.color;
    }
    bool Shown(Button* b) const { return b->gameObject()->activeSelf(); }

    /// Holds `unit`: offered by looking at it, then picked up through the button's operation.
    void Hold(GameObject* unit) {
        // The eye goes 2 m back along Z at a height of 1.6 m. A unit on the floor is then about
        // 2.56 m away, inside the reach of the offer.
        const Vector3 at = unit->transform()->position();
        camera->transform()->SetPosition({at.x, 1.6f, at.z - 2.0f});
        camera->transform()->LookAt(at);
        engine.Frame();
        // A failed ASSERT leaves only this helper, not the calling test, and it requires the
        // helper to return void.
        ASSERT_EQ(mover->selectedObject.get(), unit);
        mover->PickUpObject();
        // This frame moves the unit to its floating place and settles its tint and the drop
        // button.
        engine.Frame();
    }
};

// A position relative to the eye, and whether a unit there must be offered.
struct ConeCase {
    float distance;
    float degrees;
    bool offered;
};

TEST_F(Mover, OffersTheObjectInsideTheConeAndTheReach) {
    // The cases close in on both limits: the reach lies between 2.9 and 3.1 m, and the half-angle
    // of the cone between 24 and 30 degrees, measured to both sides.
    const ConeCase cases[] = {{2.9f, 20.0f, true}, {3.1f, 0.0f, false}, {2.9f, 30.0f, false}, {1.0f, -24.0f, true}};
    int n = 0;
    for (const ConeCase& c : cases) {
        GameObject* unit = UnitAt("Unit" + std::to_string(++n), c.distance, c.degrees);
        engine.Frame();
        EXPECT_EQ(mover->selectedObject.get() == unit, c.offered) << c.distance << " m, " << c.degrees << " deg";
        EXPECT_EQ(pickUp->activeSelf(), c.offered) << c.distance << " m, " << c.degrees << " deg";
        EXPECT_EQ(unit->GetComponentInChildren<Outline>()->enabled(), c.offered);
        // Each unit is removed and a frame run before the next, or an earlier one could win the
        // offer.
        Destroy(unit);
        engine.Frame();
    }
}

TEST_F(Mover, OffersTheNearerOfTwoAndShowsItsInstruction) {
    // Both are 5 degrees off the view, on opposite sides, so only the distance can decide.
    UnitAt("Far", 2.5f, 5.0f);
    GameObject* nearer = UnitAt("Near", 1.5f, -5.0f);
    engine.Frame();
    EXPECT_EQ(mover->selectedObject.get(), nearer);
    EXPECT_EQ(mover->selectedObjectRenderer.get(), nearer->GetComponentInChildren<MeshRenderer>());
    EXPECT_TRUE(log.Contains("Enable Highlight"));
}

TEST_F(Mover, WithholdsTheOfferWhileSomethingElseHasThePlayer) {
    GameObject* unit = UnitAt("Unit", 2.0f, 0.0f);
    GameObject* productBox = GameObject::Create("Box");
    auto* box = productBox->AddComponent<game::DeliveryBox>();
    const struct {
        const char* what;
        std::function<void(bool)> set;
    } cases[] = {
        {"hand button", [&](bool on) { hand->gameObject()->SetActive(on); }},
        {"price panel", [&](bool on) { priceUI->SetActive(on); }},
        {"price confirmation panel", [&](bool on) { priceDone->SetActive(on); }},
        {"tutorial box", [&](bool on) { tutorialBox->SetActive(on); }},
        {"product box in hand", [&](bool on) { game::PlayerHandler::Instance()->currentDeliveryBox = on ? box : nullptr; }},
    };
    for (const auto& c : cases) {
        engine.Frame();
        ASSERT_EQ(mover->selectedObject.get(), unit) << c.what;
        c.set(true);
        engine.Frame();
        EXPECT_EQ(mover->selectedObject.get(), nullptr) << c.what << ": the offer is withdrawn";
        EXPECT_FALSE(pickUp->activeSelf()) << c.what;
        EXPECT_FALSE(unit->GetComponentInChildren<Outline>()->enabled()) << c.what;
        c.set(false);
    }
    // A shelf box in hand does not stand in the way.
    box->Shelf = unit;
    game::PlayerHandler::Instance()->currentDeliveryBox = box;
    engine.Frame();
    EXPECT_EQ(mover->selectedObject.get(), unit);
}

TEST_F(Mover, HoldsTheObjectAtItsDistanceAndHeightAndTurnsItInTenDegreeSteps) {
    GameObject* unit = Unit("Unit", {0.0f, 0.0f, 2.0f});
    // The unit is picked up while the view points downwards, so keeping its height is tested
    // against a view that would otherwise sink it.
    camera->transform()->LookAt({0.0f, 0.4f, 2.0f}); // looking down at it
    engine.Frame();
    ASSERT_EQ(mover->selectedObject.get(), unit);
    mover->PickUpObject();
    EXPECT_TRUE(mover->isObjectHeld);
    EXPECT_TRUE(Shown(left));
    EXPECT_TRUE(Shown(right));
    EXPECT_FALSE(pickUp->activeSelf());
    EXPECT_TRUE(log.Contains("Picked up object: Unit"));

    camera->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f}); // level, facing +X
    engine.Frame();
    EXPECT_TRUE(glm::all(glm::epsilonEqual(unit->transform()->position(), Vector3(3.0f, 0.0f, 0.0f), 1e-4f)))
        << "floats 3 m ahead and keeps its height";

    // Four turns right and one left: 40 degrees, then 30.
    for (int i = 0; i < 4; ++i) right->onClick.Invoke();
    EXPECT_NEAR(unit->transform()->eulerAngles().y, 40.0f, 1e-3f);
    left->onClick.Invoke();
    EXPECT_NEAR(unit->transform()->eulerAngles().y, 30.0f, 1e-3f);
}

TEST_F(Mover, TintsAndOffersTheDropByWhereTheHeldObjectIs) {
    GameObject* unit = Unit("Unit", {0.0f, 0.0f, 2.5f});
    GameObject* wall = GameObject::Create("Wall");
    // The wall covers x from 3.3 to 3.5. A unit floating at x = 3 with a half-width of 0.45
    // reaches 3.45 and so overlaps it.
    wall->transform()->SetPosition({3.4f, 1.0f, 0.0f});
    wall->AddComponent<BoxCollider>()->size = {0.2f, 2.0f, 4.0f};
    Hold(unit);
    EXPECT_EQ(Tint(unit), mover->colorInsideBounds);
    EXPECT_TRUE(Shown(drop));

    const struct {
        const char* where;
        Vector3 lookAt;
        int wallLayer;
        bool allowed;
    } cases[] = {
        {"open floor", {-3.0f, 1.6f, 0.0f}, Blocking, true},
        {"partly in a blocking wall", {3.0f, 1.6f, 0.0f}, Blocking, false},
        {"partly in a collider on another layer", {3.0f, 1.6f, 0.0f}, Harmless, true},
        {"outside the placement area", {0.0f, 1.6f, 12.0f}, Blocking, false},
    };
    for (const auto& c : cases) {
        wall->layer = c.wallLayer;
        // From z = 8 the unit floats 3 m ahead at z = 11, past the area's edge at 10.
        if (c.lookAt.z > 10.0f) camera->transform()->SetPosition({0.0f, 1.6f, 8.0f});
        camera->transform()->LookAt(c.lookAt);
        engine.Frame();
        EXPECT_EQ(Shown(drop), c.allowed) << c.where;
        EXPECT_EQ(Tint(unit), c.allowed ? mover->colorInsideBounds : mover->colorOutsideBounds) << c.where;
        // The flag reports collisions alone. Outside the area it stays false although the drop is
        // refused, so that refusal comes from a separate check.
        EXPECT_EQ(mover->isTouchingOtherCollider, c.where == std::string("partly in a blocking wall")) << c.where;
        camera->transform()->SetPosition({0.0f, 1.6f, 0.0f});
    }
}

TEST_F(Mover, SettingDownStoresThePlaceAndCountsABoughtUnitOnce) {
    // The unit's name is the prefix of its Prefs keys, so names must differ between units that are
    // stored.
    GameObject* unit = Unit("Shelf(Clone)1", {0.0f, 0.0f, 2.0f}, false);
    engine.Frame();
    Hold(unit);
    // One turn makes the rotation differ from the identity: at 10 degrees w is about 0.996 and y
    // about 0.087, so the stored parts are worth comparing.
    right->onClick.Invoke();
    engine.Frame();
    drop->onClick.Invoke();

    EXPECT_FALSE(mover->isObjectHeld);
    EXPECT_EQ(mover->selectedObject.get(), nullptr);
    EXPECT_FALSE(Shown(drop));
    EXPECT_FALSE(Shown(right));
    EXPECT_EQ(Tint(unit), Color(1.0f, 1.0f, 1.0f, 1.0f));
    // The default of -1 tells a missing key apart from a stored count of 0.
    EXPECT_EQ(Prefs::GetInt("shelfCount", -1), 1);
    EXPECT_EQ(manager->shelfParentHandlers.size(), 1u);
    EXPECT_EQ(Prefs::GetInt("Shelf(Clone)1IsInstantiatedShelfPlaced"), 1);
    const Vector3 p = unit->transform()->position();
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Shelf(Clone)1_position_x"), p.x);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Shelf(Clone)1_position_z"), p.z);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Shelf(Clone)1_rotation_w"), unit->transform()->rotation().w);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Shelf(Clone)1_rotation_y"), unit->transform()->rotation().y);
    EXPECT_TRUE(log.Contains("Saved object state: Shelf(Clone)1"));
    EXPECT_TRUE(log.Contains("Dropped object."));

    // Moved again later: no second count.
    Hold(unit);
    engine.Frame();
    drop->onClick.Invoke();
    EXPECT_EQ(Prefs::GetInt("shelfCount", -1), 1);
    EXPECT_EQ(manager->shelfParentHandlers.size(), 1u);

    // A unit of the store from the start is never counted.
    GameObject* own = Unit("Shelf7", {-2.0f, 0.0f, 2.0f}, true);
    engine.Frame();
    Hold(own);
    engine.Frame();
    drop->onClick.Invoke();
    EXPECT_EQ(Prefs::GetInt("shelfCount", -1), 1);
}

TEST_F(Mover, RefusesToSetDownWhereItMayNot) {
    GameObject* unit = Unit("Unit", {0.0f, 0.0f, 2.0f}, false);
    GameObject* wall = GameObject::Create("Wall");
    wall->layer = Blocking;
    // Hold looks from (0, 1.6, 0) down at (0, 0, 2), a distance of about 2.56. Three metres along
    // that line gives z = 3 * 2 / 2.56, about 2.34, which is inside the wall's 2.3 to 2.5.
    wall->transform()->SetPosition({0.0f, 1.0f, 2.4f}); // through where the unit floats
    wall->AddComponent<BoxCollider>()->size = {4.0f, 2.0f, 0.2f};
    Hold(unit);
    ASSERT_FALSE(Shown(drop));
    // Called directly because the button is hidden: the operation must refuse on its own, before
    // it stores or counts anything.
    mover->DropObject();
    EXPECT_TRUE(mover->isObjectHeld) << "still in hand";
    EXPECT_FALSE(Prefs::HasKey("shelfCount"));
    EXPECT_FALSE(Prefs::HasKey("Unit_position_x"));
    EXPECT_TRUE(log.ContainsFragment("cannot be set down here", LogLevel::Warning));
}

TEST_F(Mover, QuittingWhileHoldingLeavesEveryStoredPlaceAsItWas) {
    GameObject* held = Unit("Held", {0.0f, 0.0f, 2.0f});
    GameObject* still = Unit("Still", {4.0f, 0.0f, -2.0f});
    engine.Frame();
    Hold(held);
    // Quitting normally stores each object's place, but not while one is in the player's hands.
    engine.Quit();
    EXPECT_FALSE(Prefs::HasKey("Held_position_x"));
    EXPECT_FALSE(Prefs::HasKey("Still_position_x"));

    // Setting down after the quit stores nothing for the other unit.
    drop->onClick.Invoke();
    EXPECT_FALSE(Prefs::HasKey("Still_position_x"));
    // The same quit handler, called by hand now that nothing is held, does store the place.
    still->GetComponent<game::SaveLoadTransform>()->OnApplicationQuit();
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Still_position_x", -1.0f), still->transform()->position().x)
        << "with nothing held every object keeps its place";
}

/// Deliveries with one completed line of one shelf box, and a second line counting down.
game::PendingDelivery* ShelfDelivery() {
    auto* deliveries = GameObject::Create("PendingDelivery")->AddComponent<game::PendingDelivery>();
    game::ProductAmounts shelf;
    shelf.myProductType = game::ProductType::Shelf;
    shelf.totalAmount = 1;
    shelf.isCompleted = true;
    game::ProductAmounts counting;
    counting.myProductType = game::ProductType::Milk;
    counting.totalAmount = 1;
    counting.deliveryTime = 30.0f;
    deliveries->productAmounts = {shelf, counting};
    deliveries->currentIndex = 1;
    deliveries->timerState = game::PendingDelivery::TimerState::inProgress;
    return deliveries;
}

TEST_F(Mover, AUnitFromAShelfBoxIsSetDownWithItsBoxUsedInOneCommit) {
    std::string pattern = (std::filesystem::temp_directory_path() / "mover-XXXXXX").string();
    const std::filesystem::path folder = mkdtemp(pattern.data());
    auto opened = KeyValueStore::Open(folder / "save.db");
    ASSERT_TRUE(opened.ok()) << opened.error;
    Prefs::Use(opened.store.get());

    ShelfDelivery();
    auto* box = GameObject::Create("ShelfBox")->AddComponent<game::DeliveryBox>();
    GameObject* unit = Unit("Shelf(Clone)1", {0.0f, 0.0f, 2.0f}, false);
    box->Shelf = unit;
    game::PlayerHandler::Instance()->currentDeliveryBox = box;
    const Ref<GameObject> boxRef(box->gameObject());
    engine.Frame();
    Hold(unit);
    drop->onClick.Invoke();
    EXPECT_EQ(game::PlayerHandler::CurrentDeliveryBox(), nullptr);
    EXPECT_TRUE(log.Contains("Handled delivery box."));

    // Before the frame's commit nothing of the set-down is on disk; after it, all of it: the unit
    // counted and placed, and its box used, though another line still counts down.
    {
        auto before = KeyValueStore::OpenReadOnly(folder / "save.db");
        ASSERT_TRUE(before.ok()) << before.error;
        EXPECT_EQ(before.store->GetInt("shelfCount", -1), -1);
        EXPECT_FALSE(before.store->HasKey("Shelf(Clone)1_position_z"));
    }
    Prefs::Commit(); // the frame loop's end-of-frame commit
    auto disk = KeyValueStore::OpenReadOnly(folder / "save.db");
    ASSERT_TRUE(disk.ok()) << disk.error;
    EXPECT_EQ(disk.store->GetInt("shelfCount", -1), 1);
    EXPECT_EQ(disk.store->GetInt("Shelf(Clone)1IsInstantiatedShelfPlaced"), 1);
    EXPECT_FLOAT_EQ(disk.store->GetFloat("Shelf(Clone)1_position_z", -1.0f), unit->transform()->position().z);
    auto saved = game::SaveCodec::Decode<game::PendingDeliveryList>(disk.store->GetString("PendingDeliveries"));
    ASSERT_TRUE(saved.ok()) << saved.error;
    ASSERT_EQ(saved.value->list.size(), 1u) << "the used-up shelf line is forgotten, the counting one kept";
    EXPECT_EQ(saved.value->list[0].myProductType, game::ProductType::Milk);
    engine.Frame();
    EXPECT_FALSE(boxRef);

    Prefs::Use(&prefs.store());
    disk.store.reset();
    opened.store.reset();
    std::filesystem::remove_all(folder);
}

TEST_F(Mover, AUnitWhoseBoxCannotBeUsedStaysInHandAndIsNotCounted) {
    ShelfDelivery();
    auto* box = GameObject::Create("ShelfBox")->AddComponent<game::DeliveryBox>();
    box->productAmount.deliveryNum = 5; // no such line
    GameObject* unit = Unit("Shelf(Clone)1", {0.0f, 0.0f, 2.0f}, false);
    box->Shelf = unit;
    game::PlayerHandler::Instance()->currentDeliveryBox = box;
    engine.Frame();
    Hold(unit);
    drop->onClick.Invoke();
    EXPECT_TRUE(mover->isObjectHeld) << "still in hand";
    EXPECT_EQ(mover->selectedObject.get(), unit);
    EXPECT_EQ(game::PlayerHandler::CurrentDeliveryBox(), box);
    EXPECT_EQ(manager->AditionalShelfCount, 0);
    EXPECT_FALSE(Prefs::HasKey("shelfCount"));
    EXPECT_FALSE(Prefs::HasKey("Shelf(Clone)1_position_x"));
    EXPECT_FALSE(log.Contains("Handled delivery box."));
    EXPECT_TRUE(log.ContainsFragment("cannot be marked used", LogLevel::Error));
}

TEST_F(Mover, FurnitureInHandKeepsTheHandsFullUntilItIsSetDown) {
    ShelfDelivery();
    GameObject* templates = GameObject::Create("Templates");
    templates->SetActive(false);
    GameObject* unitTemplate = Unit("Shelf", {0.0f, 0.0f, 0.0f}, false);
    mover->movableObjects.pop_back();
    unitTemplate->transform()->SetParent(templates->transform());
    game::PlayerHandler* player = game::PlayerHandler::Instance();
    player->boxPosT = GameObject::Create("BoxPos", player->transform())->transform();
    auto shelfBox = [&](const char* name) {
        GameObject* object = GameObject::Create(name);
        object->transform()->SetPosition({0.0f, 0.5f, -1.0f});
        auto* box = object->AddComponent<game::DeliveryBox>();
        box->IsShelf = true;
        box->Shelf = unitTemplate;
        return box;
    };
    game::DeliveryBox* first = shelfBox("Shelf Box");
    GameObject* shelf1 = Unit("Shelf1", {0.0f, 0.0f, 2.0f});
    engine.Frame();

    // Holding a unit, a shelf box is not offered, and its new unit would not replace the held one.
    Hold(shelf1);
    first->Interact();
    EXPECT_FALSE(Shown(hand));
    EXPECT_EQ(first->InstaiateShelf(), nullptr);
    EXPECT_EQ(mover->selectedObject.get(), shelf1);
    EXPECT_TRUE(log.ContainsFragment("already in hand", LogLevel::Error));
    drop->onClick.Invoke();
    ASSERT_FALSE(mover->isObjectHeld);

    // While a shelf box is lifted into the hands, the unit in view is not offered.
    camera->transform()->SetPosition({0.0f, 1.6f, 0.0f});
    camera->transform()->LookAt(shelf1->transform()->position());
    first->Interact();
    ASSERT_TRUE(Shown(hand));
    hand->onClick.Invoke();
    ASSERT_EQ(game::PlayerHandler::CurrentDeliveryBox(), first) << "on its way into the hands";
    for (int i = 0; i < 10; ++i) {
        engine.Frame();
        EXPECT_NE(mover->selectedObject.get(), shelf1) << "frame " << i << " of the lift";
        EXPECT_FALSE(pickUp->activeSelf()) << "frame " << i << " of the lift";
    }
    engine.RunFor(0.5);
    ASSERT_TRUE(mover->isObjectHeld);
    EXPECT_EQ(mover->selectedObject->name, "Shelf(Clone)1") << "the box's own unit in hand";
}

TEST_F(Mover, KeepsTheQueueAndEveryStandPointReachable) {
    // A counter with one queue slot at (0, 0, 3) and a second unit whose shoppers stand at (-3, 0, 3).
    auto* counter = GameObject::Create("Counter")->AddComponent<game::CheckoutHandler>();
    // The counter is inactive, so it runs no logic of its own and serves only as the holder of the
    // queue slots.
    counter->gameObject()->SetActive(false);
    game::CustomerPosition slot;
    slot.point = GameObject::Create("Slot")->transform();
    slot.point->SetPosition({0.0f, 0.0f, 3.0f});
    counter->customerPositions.push_back(slot);
    manager->checkoutHandler = counter;
    GameObject* other = Unit("Other", {-3.0f, 0.0f, 6.0f});
    auto* otherUnit = other->GetComponentInChildren<game::ShelfParentHandler>();
    otherUnit->point = GameObject::Create("Point", other->transform())->transform();
    otherUnit->point->SetPosition({-3.0f, 0.0f, 3.0f});
    manager->shelfParentHandlers.emplace_back(otherUnit);

    GameObject* held = Unit("Held", {3.0f, 0.0f, 2.0f});
    auto* heldUnit = held->GetComponentInChildren<game::ShelfParentHandler>();
    heldUnit->point = GameObject::Create("Point", held->transform())->transform();
    // The held unit's shoppers stand 1.3 m in front of it on its -Z side, and the point moves with
    // the unit.
    heldUnit->point->SetLocalPosition({0.0f, 0.0f, -1.3f});
    GameObject* wall = GameObject::Create("Wall");
    wall->layer = Blocking;
    wall->transform()->SetPosition({6.0f, 1.0f, -3.0f});
    wall->AddComponent<BoxCollider>()->size = {4.0f, 2.0f, 1.0f};
    Hold(held);

    // At z = 3.3 the body starts at 3.05, just clear of the stand point at 3, yet is refused: a
    // point needs room around it. In the last two cases the unit fits but its own point does not:
    // z = -1.5 - 1.3 = -2.8 is inside the wall's -3.5 to -2.5, and -8.9 - 1.3 = -10.2 is past the
    // edge at -10.
    const struct {
        const char* where;
        Vector3 at;
        bool allowed;
    } cases[] = {
        {"open floor", {3.0f, 0.0f, 6.0f}, true},
        {"on the queue slot", {0.0f, 0.0f, 3.2f}, false},
        {"on another unit's stand point", {-3.0f, 0.0f, 3.3f}, false},
        {"its shoppers' floor in a wall", {6.0f, 0.0f, -1.5f}, false},
        {"its shoppers' floor outside the area", {3.0f, 0.0f, -8.9f}, false},
    };
    for (const auto& c : cases) {
        // The place is set by hand and checked without a frame, because a frame would float the
        // unit back in front of the camera.
        held->transform()->SetPosition(c.at);
        mover->CheckForCollisions();
        EXPECT_FALSE(mover->isTouchingOtherCollider) << c.where << ": the unit itself touches nothing";
        EXPECT_EQ(mover->canSetDown(), c.allowed) << c.where;
        EXPECT_EQ(Shown(drop), c.allowed) << c.where;
    }
}

TEST_F(Mover, SettingDownRebuildsTheNavMeshAndMovesAgentsOutOfTheUnit) {
    NavMesh& mesh = engine.GetService<NavMesh>();
    GameObject::Create("Floor")->AddComponent<NavMeshSurface>()->size = {20.0f, 0.0f, 20.0f};
    // The mesh is first built without the unit, so the floor below the later drop is walkable
    // until the drop rebuilds it.
    ASSERT_TRUE(mesh.Build());
    GameObject* unit = Unit("Unit", {0.0f, 0.0f, 2.0f});
    auto* obstacle = unit->AddComponent<NavMeshObstacle>();
    // The obstacle has the same size and centre as the unit's body, so the hole cut in the mesh
    // matches the unit.
    obstacle->center = {0.0f, 1.0f, 0.0f};
    obstacle->size = {1.0f, 2.0f, 0.5f};
    GameObject* walker = GameObject::Create("Walker");
    walker->transform()->SetPosition({-4.0f, 0.0f, 2.0f});
    auto* agent = walker->AddComponent<NavMeshAgent>();
    engine.Frame();
    Hold(unit);
    // No frame may run between this and DropObject, or the unit would return to its place before
    // the camera.
    unit->transform()->SetPosition({-4.0f, 0.0f, 2.0f}); // as if floated over the walker
    walker->transform()->SetPosition({-4.0f, 0.0f, 2.0f});
    mover->canCheckForCollisions = false; // the walker has no body to block with
    mover->DropObject();
    ASSERT_FALSE(mover->isObjectHeld);
    const Vector3 at = walker->transform()->position();
    // Turns the walker's offset into the unit's own axes, so the half sizes 0.5 and 0.25 can be
    // compared whatever way the unit faces.
    const Vector3 local = glm::inverse(unit->transform()->rotation()) * (at - unit->transform()->position());
    EXPECT_TRUE(std::abs(local.x) >= 0.5f || std::abs(local.z) >= 0.25f)
        << "the walker stands outside the unit, at " << at.x << ", " << at.z;
    NavMeshHit nearest;
    ASSERT_TRUE(mesh.SamplePosition({-4.0f, 0.0f, 2.0f}, nearest, 3.0f));
    // The sample is taken at the unit's centre, where an uncut mesh would give a distance near 0.
    // The nearest edge of the footprint is 0.25 m away.
    EXPECT_GT(nearest.distance, 0.2f) << "the unit's new footprint is cut out of the mesh";
    EXPECT_TRUE(agent->isOnNavMesh());
}

struct SavedPlace {
    const char* what;
    float x, qw, qy;
    Vector3 placed; ///< where the unit then stands; it starts at (-1, 0, -1)
    bool error;
};

TEST_F(Mover, PutsObjectsBackWhereTheyWereSetDown) {
    const SavedPlace cases[] = {
        {"a saved place", 5.0f, 0.7071068f, 0.7071068f, {5.0f, 0.0f, 6.0f}, false},
        {"a position that is not a number", NAN, 1.0f, 0.0f, {-1.0f, 0.0f, -1.0f}, true},
        {"a zero rotation", 5.0f, 0.0f, 0.0f, {5.0f, 0.0f, 6.0f}, true},
        {"a place outside the placement area", 50.0f, 1.0f, 0.0f, {10.0f, 0.0f, 6.0f}, true},
    };
    int n = 0;
    for (const SavedPlace& c : cases) {
        const std::string name = "Unit" + std::to_string(++n);
        Prefs::SetFloat(name + "_position_x", c.x);
        Prefs::SetFloat(name + "_position_y", 0.0f);
        Prefs::SetFloat(name + "_position_z", 6.0f);
        Prefs::SetFloat(name + "_rotation_w", c.qw);
        Prefs::SetFloat(name + "_rotation_y", c.qy);
        Prefs::SetInt(name + "IsInstantiatedShelfPlaced", 1);
        log.Clear();
        GameObject* unit = Unit(name, {-1.0f, 0.0f, -1.0f});
        engine.Frame();
        const Vector3 p = unit->transform()->position();
        EXPECT_EQ(p, c.placed) << c.what;
        EXPECT_EQ(log.ContainsFragment("saved", LogLevel::Error), c.error) << c.what;
        EXPECT_TRUE(unit->GetComponent<game::SaveLoadTransform>()->isPlaced) << c.what;
        if (c.what == std::string("a saved place")) {
            EXPECT_NEAR(unit->transform()->eulerAngles().y, 90.0f, 1e-3f);
        }
        // The next quit saves where it stands.
        unit->GetComponent<game::SaveLoadTransform>()->OnApplicationQuit();
        EXPECT_EQ(Prefs::GetFloat(name + "_position_x"), p.x) << c.what;
    }
}

} // namespace
