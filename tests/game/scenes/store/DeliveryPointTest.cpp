#include "engine/animation/Animator.hpp"
#include "engine/animation/HumanoidRig.hpp"
#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CardPaymentCheckout.hpp"
#include "game/checkout/CashPaymentCheckout.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/AllProducts.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/Product.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/customers/Customer.hpp"
#include "game/customers/CustomerTransforms.hpp"
#include "game/delivery/PlayerHandler.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/interaction/RaycastHandler.hpp"
#include "game/interaction/SimpleInteractableObj.hpp"
#include "game/localisation/LocalizationManager.hpp"
#include "game/progression/XPManager.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/StoreScene.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"
#include "game/shelves/ShelfParentHandler.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include "engine/physics/Rigidbody.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/scenes/StoreContent.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

using namespace engine;
using namespace game;

namespace {

class DeliveryPointTest : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;
    // Read separately from the scene, so positions in the built store are compared with the
    // layout's own numbers.
    StoreLayout layout = LoadStoreLayout();

    void SetUp() override { SceneManager::Register(StoreScene, "Store", BuildStoreScene); }

    // Also called a second time within a test. Pointers taken from the earlier scene must be
    // fetched again afterwards.
    void Load() {
        SceneManager::LoadScene(StoreScene);
        for (int i = 0; i < 3; ++i) engine.Frame();
    }

    // Returns the display even while it is switched off, which the countdown test relies on, and
    // null when there is no live HUD root. Destroyed roots are passed over so that a reload cannot
    // give back the old HUD.
    GameObject* Display() {
        GameObject* found = nullptr;
        engine.ForEachRoot([&](GameObject* root) {
            if (!found && !root->IsDestroyed() && root->name == "HUD")
                if (Transform* t = root->transform()->Find("Delivery Display")) found = t->gameObject();
        });
        return found;
    }

    // Collects the boxes lying in the world. The "Delivery Point" root is left out, so boxes kept
    // beneath it do not count as delivered.
    std::vector<DeliveryBox*> Dropped() {
        std::vector<DeliveryBox*> boxes;
        engine.ForEachRoot([&](GameObject* root) {
            if (root->IsDestroyed() || root->name == "Delivery Point") return;
            for (auto* box : root->GetComponentsInChildren<DeliveryBox>()) boxes.push_back(box);
        });
        return boxes;
    }
};

TEST_F(DeliveryPointTest, TenDropPointsOnThePavementByTheDoorWithRoomForABoxEach) {
    Load();
    PendingDelivery* deliveries = PendingDelivery::Instance();
    ASSERT_EQ(deliveries->boxPos.size(), 10u);
    const Vector3 box = layout.deliveryBoxSize;
    // The diagonal of the box's base. Two boxes whose centres are this far apart cannot overlap
    // however each is turned: a base of 0.6 by 0.8 gives 1.0, and a corner reaches at most 0.5
    // from its centre.
    const float footprint = glm::length(Vector2(box.x, box.z)); // a box turned any way round
    for (std::size_t i = 0; i < deliveries->boxPos.size(); ++i) {
        const Vector3 p = deliveries->boxPos[i]->position();
        EXPECT_LT(p.z, -box.z) << "outside, clear of the glass front";
        EXPECT_GT(p.z, -layout.pavementDepth + box.z) << "on the pavement, not the road";
        // One box width is kept free at each end of the pavement, which is centred on x = 0.
        EXPECT_LT(std::abs(p.x), layout.pavementWidth * 0.5f - box.x);
        EXPECT_LT(glm::length(Vector2(p.x, p.z)), 8.0f) << "near the door";
        EXPECT_GT(std::abs(p.x), layout.doorWidth * 0.5f) << "not in the doorway";
        // Starting at i + 1 compares each pair once, 45 pairs for ten points, and never a point
        // with itself.
        for (std::size_t j = i + 1; j < deliveries->boxPos.size(); ++j) {
            const Vector3 q = deliveries->boxPos[j]->position();
            EXPECT_GE(glm::length(Vector2(p.x - q.x, p.z - q.z)), footprint) << i << " and " << j;
        }
        EXPECT_GT(glm::length(Vector2(p.x - layout.binPosition.x, p.z - layout.binPosition.z)), 0.35f + footprint);
    }
}

TEST_F(DeliveryPointTest, EveryCatalogueProductAndTheShelfUnitHaveABox) {
    Load();
    PendingDelivery* deliveries = PendingDelivery::Instance();
    const Catalogue catalogue = LoadCatalogue();
    ASSERT_EQ(deliveries->deliveryBoxes.size(), catalogue.products.size()) << "a box of goods each, and the shelf box";
    std::size_t i = 0;
    for (const CatalogueEntry& entry : catalogue.products) {
        if (entry.product.myProductType == ProductType::Shelf) continue;
        DeliveryBox* box = deliveries->deliveryBoxes[i++].get();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->productAmount.myProductType, entry.product.myProductType);
        EXPECT_FALSE(box->IsShelf);
        EXPECT_EQ(box->myObjects.size(), static_cast<std::size_t>(catalogue.itemsPerBox));
        EXPECT_EQ(box->myItems.size(), box->myObjects.size());
        for (const auto& item : box->myObjects)
            EXPECT_EQ(item->gameObject()->GetComponent<Product>()->product.myProductType, entry.product.myProductType);
        EXPECT_FALSE(box->gameObject()->activeInHierarchy()) << "templates never run";
    }
    DeliveryBox* shelf = deliveries->deliveryBoxes.back().get();
    EXPECT_TRUE(shelf->IsShelf);
    EXPECT_EQ(shelf->productAmount.myProductType, ProductType::Shelf);
    EXPECT_EQ(shelf->productAmount.myPrice, AllProducts::FindProduct(ProductType::Shelf)->myPrice);
    EXPECT_EQ(shelf->Shelf.get(), GameManager::Instance()->ShelfTemplate.get()) << "the unit the manager rebuilds";
}

TEST_F(DeliveryPointTest, TenDeliveredBoxesComeToRestOnThePavementApart) {
    Load();
    PendingDelivery* deliveries = PendingDelivery::Instance();
    const Catalogue catalogue = LoadCatalogue();
    ProductAmounts line = catalogue.products.front().product;
    // Ten units make ten boxes, one for each drop point, and a delivery time of zero makes them
    // due without a wait.
    line.totalAmount = 10;
    line.deliveryTime = 0.0f;
    deliveries->productAmounts.push_back(line);
    deliveries->Save();
    engine.RunFor(10.0);
    const auto boxes = Dropped();
    ASSERT_EQ(boxes.size(), 10u);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Vector3 p = boxes[i]->transform()->position();
        // A box's position is its centre, so one lying flat on ground at y = 0 sits at half its
        // height.
        EXPECT_NEAR(p.y, layout.deliveryBoxSize.y * 0.5f, 0.02f) << "resting on the pavement, box " << i;
        EXPECT_LT(boxes[i]->GetComponent<Rigidbody>()->velocity().y, 0.05f);
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Vector3 q = boxes[j]->transform()->position();
            // Less strict than the spacing of the drop points, since boxes may shift a little as
            // they land. Only the distance along the ground counts.
            EXPECT_GE(glm::length(Vector2(p.x - q.x, p.z - q.z)), layout.deliveryBoxSize.z) << i << " and " << j;
        }
    }
}

TEST_F(DeliveryPointTest, BoxesGlowForANewPlayerAndOtherwiseOnlyWhileAimedAt) {
    for (const int tutorialDone : {0, 1}) {
        SCOPED_TRACE(tutorialDone ? "after the first pick-up" : "a new player");
        Prefs::SetInt("DeliveryTutorial", tutorialDone);
        Load();
        if (tutorialDone == 0) { // the second round's boxes are these, dropped again after the restart
            PendingDelivery* deliveries = PendingDelivery::Instance();
            ProductAmounts goods = LoadCatalogue().products.front().product;
            goods.totalAmount = 1;
            goods.deliveryTime = 0.0f;
            ProductAmounts unit;
            unit.myProductType = ProductType::Shelf;
            unit.totalAmount = 1;
            deliveries->productAmounts = {goods, unit};
            deliveries->Save();
        }
        engine.RunFor(1.5);
        const auto boxes = Dropped();
        ASSERT_EQ(boxes.size(), 2u);
        for (DeliveryBox* box : boxes) {
            SCOPED_TRACE(box->name());
            ASSERT_NE(box->highlight.get(), nullptr) << "the box's outline is its highlight";
            EXPECT_EQ(box->highlight->enabled(), !box->IsShelf && tutorialDone == 0);
            box->Interact();
            EXPECT_TRUE(box->highlight->enabled()) << "aimed at";
            UIHandler::DisableInteractBtn();
            box->NonInteract();
            EXPECT_FALSE(box->highlight->enabled()) << "the aim has left it";
        }
    }
}

TEST_F(DeliveryPointTest, TheCountdownShowsOnTheScreenAndTheBoxesOfARestartComeBack) {
    Load();
    EXPECT_FALSE(Display()->activeSelf());
    PendingDelivery* deliveries = PendingDelivery::Instance();
    ProductAmounts line = LoadCatalogue().products.front().product;
    line.totalAmount = 2;
    line.deliveryTime = 3.0f;
    deliveries->productAmounts.push_back(line);
    deliveries->Save();
    // A single frame is enough for the display to appear, and so little time has passed that the
    // text still shows the full 3 s.
    engine.Frame();
    EXPECT_TRUE(Display()->activeSelf());
    EXPECT_EQ(deliveries->timeTxt->text, "Next Delivery in: 3s");
    engine.RunFor(3.0);
    EXPECT_EQ(Dropped().size(), 2u);
    EXPECT_FALSE(Display()->activeSelf());

    // Same engine and prefs but a new scene, so the boxes have to come from what was saved. Two is
    // the only right count: none would mean they were lost, four that they were dropped on top of
    // the old ones.
    Load();
    engine.RunFor(2.0);
    EXPECT_EQ(Dropped().size(), 2u) << "unused boxes are dropped again after a restart";
}

} // namespace
