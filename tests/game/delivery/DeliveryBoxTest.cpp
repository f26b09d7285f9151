#include "engine/audio/AudioSource.hpp"
#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PlayerHandler.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/guidance/InstructionHandler.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/GameManager.hpp"
#include "game/customers/Customer.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/interaction/ObjectMover.hpp"
#include "game/shelves/ShelfParentHandler.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

using namespace engine;
using game::DeliveryBox;

namespace {

class Box : public ::testing::Test {
protected:
    // Members are destroyed in reverse order of declaration, so the engine and its objects go
    // while the prefs scope is still in place. Keep prefs above engine.
    ScopedPrefs prefs;
    Engine engine;
    LogCapture log;
    game::PlayerHandler* player = nullptr;
    FirstPersonController* fpc = nullptr;
    Transform* hold = nullptr;
    Button* hand = nullptr;
    Button* dropBtn = nullptr;
    CanvasGroup* controls = nullptr;
    Text* banner = nullptr;

    void SetUp() override {
        GameObject* body = GameObject::Create("Player");
        body->transform()->SetPosition({0, 0, 0});
        player = body->AddComponent<game::PlayerHandler>();
        fpc = body->AddComponent<FirstPersonController>();
        player->fpc = fpc;
        hold = GameObject::Create("BoxPos", body->transform())->transform();
        // The box ends its lift at this point, 1.2 up and 0.8 ahead of the player, and as a child
        // of it follows the player's moves.
        hold->SetLocalPosition({0, 1.2f, 0.8f});
        player->boxPosT = hold;

        auto* hud = GameObject::Create("HUD")->AddComponent<game::UIHandler>();
        hand = GameObject::Create("Hand")->AddComponent<Button>();
        // Starts inactive, so a test that later finds the hand button active knows that Interact()
        // showed it.
        hand->gameObject()->SetActive(false);
        dropBtn = GameObject::Create("Drop")->AddComponent<Button>();
        dropBtn->gameObject()->SetActive(false);
        controls = GameObject::Create("Controls")->AddComponent<CanvasGroup>();
        // Starts at 0, so the 1.0 expected after a pick-up can come only from the pick-up itself.
        controls->alpha = 0.0f;
        hud->interactHandBtn = hand;
        hud->dropBoxBtn = dropBtn;
        hud->controlsCG = controls;

        auto* instruction = GameObject::Create("Banner")->AddComponent<game::InstructionHandler>();
        banner = GameObject::Create("BannerText")->AddComponent<Text>();
        instruction->txt = banner;
        game::TutorialManager::Instance();
        game::SoundManager::Instance()->UseGeneratedSounds();
        engine.Frame();
    }

    // Builds a box and gives it its first frame. The closed and opened parts and the items are
    // attached after AddComponent but before that frame, because the start-up step expects to find
    // them. The returned pointer belongs to the scene, not to the test.
    DeliveryBox* MakeBox(Vector3 at) {
        GameObject* object = GameObject::Create("Box");
        object->transform()->SetPosition(at);
        object->layer = 5;
        object->AddComponent<Rigidbody>();
        auto* box = object->AddComponent<DeliveryBox>();
        box->closed = GameObject::Create("Closed", object->transform());
        box->opened = GameObject::Create("Opened", object->transform());
        box->opened->SetActive(false);
        // The items are not switched off here, so finding them hidden after the frame shows that
        // the box did it.
        for (int i = 0; i < 3; ++i) box->myObjects.push_back(GameObject::Create("Item", object->transform())->transform());
        engine.Frame(); // Start
        return box;
    }

    // Interact() has to come first, since it hooks the box to the hand button; the click then
    // starts the lift. This returns while the lift is still running, so a test that needs the box
    // in hand runs about 0.6 s afterwards.
    void PickUp(DeliveryBox* box) {
        box->Interact();
        hand->onClick.Invoke();
    }
};

TEST_F(Box, ALyingBoxStartsClosedOnTheLyingLayerWithItsItemsHidden) {
    DeliveryBox* box = MakeBox({3, 0, 3});
    EXPECT_EQ(box->gameObject()->layer, DeliveryBox::LyingLayer);
    EXPECT_EQ(box->closed->layer, DeliveryBox::LyingLayer);
    for (const auto& item : box->myObjects) EXPECT_FALSE(item->gameObject()->activeSelf());
}

TEST_F(Box, PickingUpStopsThePlayerUntilTheBoxArrivesOpen) {
    DeliveryBox* box = MakeBox({3, 0, 3});
    box->Interact();
    EXPECT_TRUE(hand->gameObject()->activeSelf());
    EXPECT_EQ(banner->text, "Pick up this box.");
    EXPECT_TRUE(log.Contains("Added Listener"));

    hand->onClick.Invoke();
    EXPECT_FALSE(hand->gameObject()->activeSelf()) << "the hand button is withdrawn";
    EXPECT_EQ(game::PlayerHandler::CurrentDeliveryBox(), box);
    EXPECT_EQ(box->transform()->parent(), hold);
    EXPECT_EQ(box->closed->layer, DeliveryBox::HeldLayer);
    EXPECT_FALSE(fpc->canMove);
    EXPECT_FALSE(fpc->canRotate);
    EXPECT_TRUE(box->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_FLOAT_EQ(controls->alpha, 1.0f);
    EXPECT_EQ(Prefs::GetInt("DeliveryTutorial", 0), 1);
    EXPECT_EQ(log.Count("StartShelfSettingTutorial"), 1u);

    engine.RunFor(0.4);
    EXPECT_FALSE(fpc->canMove) << "still lifting";
    engine.RunFor(0.2);
    EXPECT_TRUE(fpc->canMove);
    EXPECT_TRUE(fpc->canRotate);
    EXPECT_TRUE(box->opened->activeSelf());
    EXPECT_FALSE(box->closed->activeSelf());
    // Compared with a tolerance of a millimetre, because the box gets here by a movement over
    // several frames and need not land on the exact floats.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(box->transform()->position(), hold->position(), 1e-3f)));
    EXPECT_FALSE(dropBtn->gameObject()->activeSelf()) << "no drop button before the bin tutorial";
}

TEST_F(Box, WhileHoldingABoxOthersDoNotReactAndTheTutorialStartsOnce) {
    // With this pref set, the drop button appears once the box is in hand; the previous test
    // leaves it unset and expects the button to stay hidden.
    Prefs::SetInt("DustbinTutorial", 1);
    DeliveryBox* first = MakeBox({3, 0, 3});
    DeliveryBox* second = MakeBox({-3, 0, 3});
    PickUp(first);
    engine.RunFor(0.6);
    EXPECT_TRUE(dropBtn->gameObject()->activeSelf());

    // Emptied so that text found afterwards could come only from the second box's Interact().
    banner->text.clear();
    second->Interact();
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    EXPECT_TRUE(banner->text.empty());

    // The drop clears the current box at once, so the second box can be picked up without running
    // a frame in between.
    first->Drop();
    PickUp(second);
    EXPECT_EQ(game::PlayerHandler::CurrentDeliveryBox(), second);
    EXPECT_EQ(log.Count("StartShelfSettingTutorial"), 1u) << "only the first pick-up starts the stage";
}

TEST_F(Box, DroppingClosesTheBoxAndHidesOnlyProductsNotYetShelved) {
    // Both rounds share one scene. The second box is made where the first was dropped, and can be
    // picked up because the first Drop() reset the current box to null.
    for (bool emptied : {false, true}) {
        DeliveryBox* box = MakeBox({3, 0, 3});
        PickUp(box);
        engine.RunFor(0.6);
        for (const auto& item : box->myObjects) item->gameObject()->SetActive(true); // on a shelf, say
        // isPlaced decides what the drop does with the items: false hides them, true leaves them
        // showing. Both rounds begin with the items switched on, so the difference comes from this
        // flag alone.
        box->productAmount.isPlaced = emptied;

        box->Drop();
        EXPECT_EQ(game::PlayerHandler::CurrentDeliveryBox(), nullptr);
        EXPECT_EQ(box->transform()->parent(), nullptr);
        EXPECT_TRUE(box->closed->activeSelf());
        EXPECT_FALSE(box->opened->activeSelf());
        EXPECT_FALSE(box->GetComponent<Rigidbody>()->isKinematic);
        EXPECT_EQ(box->closed->layer, DeliveryBox::LyingLayer);
        for (const auto& item : box->myObjects) EXPECT_EQ(item->gameObject()->activeSelf(), emptied) << emptied;
    }
}

TEST_F(Box, AShelfBoxBecomesAHeldUnitThreeMetresAheadFacingThePlayer) {
    // A store with three units, one order line of a shelf box.
    auto* manager = GameObject::Create("GameManager")->AddComponent<game::GameManager>();
    // Three units exist beforehand, which is why the new one is expected to carry the number 4 at
    // the end of its name.
    for (int i = 0; i < 3; ++i)
        manager->shelfParentHandlers.emplace_back(
            GameObject::Create("Unit" + std::to_string(i + 1))->AddComponent<game::ShelfParentHandler>());
    GameObject* holder = GameObject::Create("Templates");
    // The template sits under an inactive parent, so it stays out of the running scene and serves
    // only as the source of the clone.
    holder->SetActive(false);
    GameObject* unitTemplate = GameObject::Create("Shelf", holder->transform());
    GameObject::Create("Racks", unitTemplate->transform())->AddComponent<game::ShelfParentHandler>();
    auto* deliveries = GameObject::Create("PendingDelivery")->AddComponent<game::PendingDelivery>();
    game::ProductAmounts line;
    line.myProductType = game::ProductType::Shelf;
    line.totalAmount = 2;
    // The line is already delivered and the timer has ended, so no countdown interferes with the
    // test.
    line.isCompleted = true;
    deliveries->productAmounts = {line};
    deliveries->timerState = game::PendingDelivery::TimerState::Ended;
    player->transform()->SetPosition({1.0f, 0.0f, 2.0f});
    player->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f}); // facing +X

    DeliveryBox* box = MakeBox({3, 0, 3});
    box->IsShelf = true;
    box->Shelf = unitTemplate;
    box->Box = box->closed.get();
    // Index of the order line this box belongs to: the single entry in the pending deliveries.
    box->productAmount.deliveryNum = 0;
    // A Ref can tell whether the box still exists; testing the raw pointer after a destroy would
    // say nothing.
    const Ref<DeliveryBox> held(box);
    PickUp(box);
    EXPECT_FALSE(fpc->canMove);
    EXPECT_EQ(box->closed->layer, DeliveryBox::LyingLayer) << "no layer change for a shelf box";
    EXPECT_EQ(log.Count("StartShelfSettingTutorial"), 0u);
    engine.RunFor(0.6);

    EXPECT_TRUE(fpc->canMove);
    EXPECT_TRUE(fpc->canRotate);
    EXPECT_EQ(manager->shelfParentHandlers.size(), 3u) << "not a unit of the store before it is set down";
    // Asserted, not just expected, because back() on an empty vector is undefined.
    ASSERT_FALSE(game::ObjectMover::Instance()->movableObjects.empty());
    GameObject* unit = game::ObjectMover::Instance()->movableObjects.back().get();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->name, "Shelf(Clone)4");
    // The player stands at (1, 0, 2) facing +X, so three metres ahead is (1 + 3, 0, 2) = (4, 0,
    // 2). The unit's forward is the opposite of the player's, (-1, 0, 0).
    EXPECT_TRUE(glm::all(glm::epsilonEqual(unit->transform()->position(), Vector3(4.0f, 0.0f, 2.0f), 1e-4f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(unit->transform()->forward(), Vector3(-1.0f, 0.0f, 0.0f), 1e-4f)))
        << "turned to face the player";
    game::ObjectMover* mover = game::ObjectMover::Instance();
    EXPECT_EQ(mover->selectedObject.get(), unit) << "the unit arrives in hand";
    EXPECT_TRUE(mover->isObjectHeld);
    // Counted, and the box used up, only once it is set down.
    EXPECT_EQ(manager->AditionalShelfCount, 0);
    EXPECT_FALSE(Prefs::HasKey("shelfCount"));
    EXPECT_FALSE(deliveries->productAmounts[0].isPlaced);
    EXPECT_EQ(game::PlayerHandler::CurrentDeliveryBox(), box) << "the emptied box stays in hand until then";
    // A destroy takes effect by the next frame, so the box is checked after one more.
    engine.Frame();
    EXPECT_TRUE(held);
}

TEST_F(Box, AShelfBoxOfNoDeliveryLineIsNotUnpacked) {
    // Its unit could never be set down: setting down uses up the box's line.
    GameObject::Create("PendingDelivery")->AddComponent<game::PendingDelivery>();
    GameObject* unitTemplate = GameObject::Create("Shelf");
    unitTemplate->SetActive(false);
    DeliveryBox* box = MakeBox({3, 0, 3});
    box->IsShelf = true;
    box->Shelf = unitTemplate;
    box->productAmount.deliveryNum = 2;
    PickUp(box);
    engine.RunFor(0.6);
    EXPECT_EQ(game::PlayerHandler::CurrentDeliveryBox(), nullptr);
    EXPECT_EQ(box->transform()->parent(), nullptr) << "it stays where it lies";
    EXPECT_TRUE(fpc->canMove);
    EXPECT_TRUE(game::ObjectMover::Instance()->movableObjects.empty());
    EXPECT_TRUE(log.ContainsFragment("names delivery line 2", LogLevel::Error));
}

// With no template to clone, the pick-up still ends in an orderly way: an error is logged, the box
// remains the current one, and the player can move again instead of staying frozen.
TEST_F(Box, AShelfBoxWithoutItsUnitTemplateStaysInHand) {
    DeliveryBox* box = MakeBox({3, 0, 3});
    box->IsShelf = true;
    PickUp(box);
    engine.RunFor(0.6);
    EXPECT_TRUE(log.ContainsFragment("without a shelf template", LogLevel::Error));
    EXPECT_EQ(game::PlayerHandler::CurrentDeliveryBox(), box);
    EXPECT_TRUE(fpc->canMove);
}

} // namespace
