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
#include "game/shelves/ShelfItemPriceUIHandler.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

using namespace engine;
using game::DeliveryBox;

namespace {

class Box : public ::testing::Test {
protected:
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
        hold->SetLocalPosition({0, 1.2f, 0.8f});
        player->boxPosT = hold;

        auto* hud = GameObject::Create("HUD")->AddComponent<game::UIHandler>();
        hand = GameObject::Create("Hand")->AddComponent<Button>();
        hand->gameObject()->SetActive(false);
        dropBtn = GameObject::Create("Drop")->AddComponent<Button>();
        dropBtn->gameObject()->SetActive(false);
        controls = GameObject::Create("Controls")->AddComponent<CanvasGroup>();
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

    DeliveryBox* MakeBox(Vector3 at) {
        GameObject* object = GameObject::Create("Box");
        object->transform()->SetPosition(at);
        object->layer = 5;
        object->AddComponent<Rigidbody>();
        auto* box = object->AddComponent<DeliveryBox>();
        box->closed = GameObject::Create("Closed", object->transform());
        box->opened = GameObject::Create("Opened", object->transform());
        box->opened->SetActive(false);
        for (int i = 0; i < 3; ++i) box->myObjects.push_back(GameObject::Create("Item", object->transform())->transform());
        engine.Frame(); // Start
        return box;
    }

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
    EXPECT_TRUE(glm::all(glm::epsilonEqual(box->transform()->position(), hold->position(), 1e-3f)));
    EXPECT_FALSE(dropBtn->gameObject()->activeSelf()) << "no drop button before the bin tutorial";
}

TEST_F(Box, WhileHoldingABoxOthersDoNotReactAndTheTutorialStartsOnce) {
    Prefs::SetInt("DustbinTutorial", 1);
    DeliveryBox* first = MakeBox({3, 0, 3});
    DeliveryBox* second = MakeBox({-3, 0, 3});
    PickUp(first);
    engine.RunFor(0.6);
    EXPECT_TRUE(dropBtn->gameObject()->activeSelf());

    banner->text.clear();
    second->Interact();
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    EXPECT_TRUE(banner->text.empty());

    first->Drop();
    PickUp(second);
    EXPECT_EQ(game::PlayerHandler::CurrentDeliveryBox(), second);
    EXPECT_EQ(log.Count("StartShelfSettingTutorial"), 1u) << "only the first pick-up starts the stage";
}

TEST_F(Box, DroppingClosesTheBoxAndHidesOnlyProductsNotYetShelved) {
    for (bool emptied : {false, true}) {
        DeliveryBox* box = MakeBox({3, 0, 3});
        PickUp(box);
        engine.RunFor(0.6);
        for (const auto& item : box->myObjects) item->gameObject()->SetActive(true); // on a shelf, say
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

} // namespace
