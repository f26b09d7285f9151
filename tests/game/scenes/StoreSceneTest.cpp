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
#include "tests/support/ScenePath.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

using namespace engine;
using namespace game;

namespace {

// The preferences scope is declared before the engine, so it is in place before a scene can read
// saved records and is released only after the engine is gone.
class StoreSceneTest : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;

    void SetUp() override { SceneManager::Register(StoreScene, "Store", BuildStoreScene); }

    /// Loads the store and lets it wake and start.
    void Load() {
        SceneManager::LoadScene(StoreScene);
        engine.Frame();
        engine.Frame();
        engine.Frame();
    }

    GameObject* Find(std::string_view path) { return test::FindByPath(engine, path); }

    std::vector<ShelfHandler*> AllShelves() {
        std::vector<ShelfHandler*> shelves;
        for (const auto& unit : GameManager::Instance()->shelfParentHandlers)
            for (const auto& shelf : unit->shelfHandlers) shelves.push_back(shelf.get());
        return shelves;
    }

    /// Every object's path, in hierarchy order (the names saved keys are built from).
    std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        // Depth-first, each parent before its children, giving "Shelves", then "Shelves/Shelf3"
        // and so on. It is a std::function because the lambda has to call itself by name.
        std::function<void(Transform*, const std::string&)> walk = [&](Transform* t, const std::string& prefix) {
            const std::string path = prefix + t->gameObject()->name;
            paths.push_back(path);
            for (Transform* child : t->children()) walk(child, path + "/");
        };
        engine.ForEachRoot([&](GameObject* root) {
            // Roots marked destroyed are left out, so a second Load is not compared with remains
            // of the first.
            if (!root->IsDestroyed()) walk(root->transform(), "");
        });
        return paths;
    }
};

// Makes the text a shelf would have saved, using the game's own codec so that the record keeps the
// format the shelf reads. It has to be stored under the shelf's key before the scene loads.
std::string StockedRecord(int items, float price) {
    Shelf shelf;
    shelf.isOccupied = true;
    shelf.currentItemIndex = items;
    shelf.currentTakenIndex = 2; // reservations never survive a restart
    shelf.product.name = "Milk";
    shelf.product.myProductType = ProductType::Milk;
    shelf.currentItemPrice = price;
    return SaveCodec::Encode(shelf);
}

TEST_F(StoreSceneTest, HoldsEveryObjectThePlayNeeds) {
    Load();
    for (const char* path :
         {"Building/Floor", "Building/Pavement", "Building/Glass Front/Glass Left", "Building/Glass Front/Door",
          "Building/Glass Front/Closed Sign", "Building/Glass Front/Open Sign", "Building/Shop Name Board/Shop Name",
          "Checkout Counter/Queue/Slot4", "Checkout Counter/Spots/Spot1", "Checkout Counter/Bag",
          "Checkout Counter/Cash Register", "Checkout Counter/Checkout Camera", "Locked Slots/LockedSlot1",
          "Locked Slots/LockedSlot2", "Bin", "Laptop Desk/Laptop", "Player/Main Camera/Box Camera",
          "Player/Main Camera/BoxPos", "HUD/Controls/Hand Button", "HUD/Controls/Drop Box Button",
          "HUD/Controls/Dispose Box Button", "HUD/Leave Checkout Button", "HUD/Cash Panel", "HUD/Card Panel",
          "HUD/Shop Name Panel/Shop Name Input", "AllProducts/Product Templates", "Templates/Shelf"})
        EXPECT_NE(Find(path), nullptr) << path;

    GameManager* manager = GameManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->checkoutHandler && manager->openSign && manager->closeSign && manager->leaveCheckoutBtn &&
                manager->ShelfTemplate && manager->enterName && manager->shopName && manager->shopLight &&
                manager->nextdayPanel && manager->nextDayBtn);
    EXPECT_EQ(manager->enterShopName.size(), 1u);
    EXPECT_TRUE(manager->closeSign->activeSelf()) << "the shop starts closed";
    // Looks at the whole parent chain, not at the template's own switch: a template may be active
    // itself and still not run because a parent is off.
    EXPECT_FALSE(manager->ShelfTemplate->activeInHierarchy()) << "the unit template never runs";

    // The generic interactables and what they say.
    std::set<std::string> instructions;
    // Passing true includes inactive objects. The open and close prompts belong to opposite shop
    // states, so one of them may sit on an object that is switched off.
    for (auto* interactable : Find("Building")->GetComponentsInChildren<SimpleInteractableObj>(true))
        instructions.insert(interactable->instructionString);
    for (auto* interactable : Find("Checkout Counter")->GetComponentsInChildren<SimpleInteractableObj>(true))
        instructions.insert(interactable->instructionString);
    EXPECT_TRUE(instructions.count("Open your shop.") && instructions.count("Close your shop.") &&
                instructions.count("Start checking out your customers."));
    EXPECT_EQ(Find("Bin")->GetComponent<SimpleInteractableObj>()->instructionString,
              "Throw the box into this trash can.");

    // The counter.
    CheckoutHandler* counter = manager->checkoutHandler.get();
    // The sizes of the queue and of the carried items are separate rules: exactly four customers
    // can queue, while the item positions only need to number five or more.
    ASSERT_EQ(counter->customerPositions.size(), 4u);
    for (const CustomerPosition& slot : counter->customerPositions) EXPECT_TRUE(slot.point);
    EXPECT_GE(counter->parentObjT.size(), 5u) << "a customer carries up to five items";
    EXPECT_TRUE(counter->cam && counter->checkoutCamera && counter->bagT && counter->parti && counter->arrow &&
                counter->total3DTxt && counter->cashPaymentCheckout && counter->cardPaymentCheckout);
    EXPECT_FALSE(counter->cam->activeSelf()) << "the checkout view is off until checkout mode";

    // The player.
    PlayerHandler* player = PlayerHandler::Instance();
    // These three are asserted because the checks that follow dereference the controller and the
    // box camera.
    ASSERT_TRUE(player->fpc && player->boxCam && player->boxPosT);
    EXPECT_NE(player->fpc->GetComponent<CharacterController>(), nullptr);
    EXPECT_EQ(Camera::main()->gameObject()->name, "Main Camera");
    EXPECT_EQ(Camera::main()->GetComponent<RaycastHandler>()->playerCamera.get(), Camera::main());
    // The mask has bit 13 alone set, so the camera renders that one layer and nothing else of the
    // store.
    EXPECT_EQ(player->boxCam->GetComponent<Camera>()->cullingMask, 1u << 13) << "the box camera draws the held box";

    // The HUD.
    UIHandler* hud = UIHandler::Instance();
    EXPECT_TRUE(hud->interactHandBtn && hud->priceUI && hud->notEnoughCash && hud->controlsCG && hud->dropBoxBtn &&
                hud->disposeBoxBtn && hud->shelfItemPriceUIHandler && hud->music && hud->sound && hud->on &&
                hud->off && hud->musicToggle && hud->soundToggle && hud->musicBtn && hud->soundBtn && hud->rotationS);
    EXPECT_FALSE(hud->cashTxt.empty() || hud->lightTxt.empty() || hud->boosterTxt.empty());
    XPManager* xp = XPManager::Instance();
    EXPECT_TRUE(xp->progressBar && xp->progressText && xp->xpTxt);
    // There must be at least one more threshold than there are store levels; the StoreContent test
    // holds the loaded catalogue to the same rule.
    EXPECT_GT(xp->XPThresholds.size(), xp->StoreLevels.size());
}

TEST_F(StoreSceneTest, EightIdleCustomersWithSeveralLooksEach) {
    Load();
    const auto& customers = GameManager::allCustomer();
    ASSERT_EQ(customers.size(), 8u);
    // Shared by all customers, not reset for each: an avatar used by two different customers fails
    // just like one repeated within a customer.
    std::set<std::string> avatars;
    for (const auto& ref : customers) {
        Customer* c = ref.get();
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->gameObject()->activeSelf()) << c->name() << " waits outside until a pass sends it";
        EXPECT_EQ(c->customerState, CustomerState::none);
        EXPECT_TRUE(c->agent && c->agentAnimator && c->look);
        ASSERT_GE(c->CTS.size(), 2u);
        // One avatar per look, so that the two lists can be matched by index.
        ASSERT_EQ(c->avatars.size(), c->CTS.size());
        for (const auto& look : c->CTS) {
            EXPECT_TRUE(look->bagT && look->firstT && look->card && look->cash);
            EXPECT_NE(look->GetComponent<HumanoidRig>(), nullptr);
        }
        for (const std::string& avatar : c->avatars) EXPECT_TRUE(avatars.insert(avatar).second) << avatar;
        for (const char* state : {"Walk", "Idle", "Give Card"})
            EXPECT_NE(c->agentAnimator->controller.FindState(state), nullptr) << state;
    }
}

TEST_F(StoreSceneTest, TheNavMeshIsBuiltAndReachesEveryUnitAndSlot) {
    Load();
    NavMesh& mesh = engine.GetService<NavMesh>();
    ASSERT_TRUE(mesh.isBuilt());
    // Customers are inactive at this point, but their transforms already hold the place they wait
    // at, which makes it a real starting point for a walk into the store.
    const Vector3 outside = GameManager::allCustomer().front()->transform()->position();
    std::vector<Vector3> goals;
    // Collects the places customers have to walk to: the point of each shelf unit, then each queue
    // slot at the counter.
    for (const auto& unit : GameManager::Instance()->shelfParentHandlers) goals.push_back(unit->point->position());
    for (const CustomerPosition& slot : GameManager::Instance()->checkoutHandler->customerPositions)
        goals.push_back(slot.point->position());
    for (const Vector3& goal : goals) {
        NavMeshPath path;
        ASSERT_TRUE(mesh.CalculatePath(outside, goal, path));
        // A successful call is not enough, since a path can be partial and stop at an obstacle;
        // only a complete one shows that the goal is reachable.
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete) << goal.x << ", " << goal.z;
        // The last corner lies on the mesh, which need not pass exactly through the goal, so a
        // small gap is accepted.
        EXPECT_LT(glm::distance(path.corners.back(), goal), 0.3f);
    }
}

TEST_F(StoreSceneTest, ShelvesHaveTwelveSlotsAndKeysFromTheirNames) {
    Load();
    GameManager* manager = GameManager::Instance();
    ASSERT_GE(manager->shelfParentHandlers.size(), 4u);
    std::set<std::string> keys;
    for (const auto& unit : manager->shelfParentHandlers) {
        EXPECT_TRUE(unit->point);
        EXPECT_GE(unit->shelfHandlers.size(), 3u);
        for (const auto& shelf : unit->shelfHandlers) {
            // The slots are the shelf's first children, which the restart test reads as children 0
            // to 11; further children may follow them.
            EXPECT_GE(shelf->transform()->childCount(), 12);
            EXPECT_EQ(shelf->SaveKey(), shelf->name() + "ShelfData" + unit->name());
            // Insert reports false for a key seen before. Two shelves with one key would overwrite
            // each other's saved stock.
            EXPECT_TRUE(keys.insert(shelf->SaveKey()).second) << shelf->SaveKey();
            EXPECT_TRUE(shelf->priceTag && shelf->highlight && shelf->productName && shelf->productPrice &&
                        shelf->shelf.shelfC);
        }
    }
    // Pins one key literally: rack "Rack1" in unit "Shelf1". Renaming either object would pass the
    // composed check above yet leave existing saves unread.
    EXPECT_TRUE(keys.count("Rack1ShelfDataShelf1"));
}

// Loads the scene twice in one engine and compares names and order. A name that took a running
// counter, for example, would differ on the second load and change the save keys built from it.
TEST_F(StoreSceneTest, NamesAreTheSameFromStartToStart) {
    Load();
    const std::vector<std::string> first = Paths();
    Load();
    EXPECT_EQ(Paths(), first);
}

TEST_F(StoreSceneTest, ARestartRestoresStockedShelvesFromTheirRecords) {
    // Written before Load, because shelves take up their stock while the scene wakes and starts.
    // The two records differ in count and price, so mixing up the shelves would show.
    Prefs::SetString("Rack2ShelfDataShelf3", StockedRecord(5, 2.5f));
    Prefs::SetString("Rack1ShelfDataShelf1", StockedRecord(12, 0.75f));
    // The second pass loads the store over whatever the first left in the preferences, so
    // restoring a shelf must not change its record for the worse.
    for (int start = 0; start < 2; ++start) {
        Load();
        ShelfHandler* shelf = Find("Shelves/Shelf3/Racks/Rack2")->GetComponent<ShelfHandler>();
        EXPECT_EQ(shelf->shelf.currentItemIndex, 5);
        // The record was saved with two items reserved, and the count has to come back as zero.
        EXPECT_EQ(shelf->shelf.currentTakenIndex, 0);
        ASSERT_EQ(shelf->shelf.objectT.size(), 5u);
        // Stock fills the slots from the front: with five items, slots 0 to 4 hold one child each
        // and slots 5 to 11 hold none.
        for (int slot = 0; slot < 12; ++slot)
            EXPECT_EQ(shelf->transform()->GetChild(slot)->childCount(), slot < 5 ? 1 : 0) << "slot " << slot;
        Product* item = shelf->shelf.objectT.front()->gameObject()->GetComponent<Product>();
        EXPECT_EQ(item->product.myProductType, ProductType::Milk);
        EXPECT_FLOAT_EQ(item->myCurrentPrice, 2.5f);
        EXPECT_TRUE(item->gameObject()->activeInHierarchy());
        EXPECT_EQ(shelf->productPrice->text, "$2.50");
        EXPECT_TRUE(shelf->priceTag->activeSelf());
        // A price below one dollar is shown without the leading zero, so 0.75 reads "$.75" while
        // 2.5 reads "$2.50".
        EXPECT_EQ(Find("Shelves/Shelf1/Tags/PriceTag1/Price")->GetComponent<WorldText>()->text, "$.75");
        // This rack has no record and must stay empty. It shares the name "Rack1" with a stocked
        // rack of another unit, so it also shows that the unit's name takes part in the key.
        EXPECT_EQ(Find("Shelves/Shelf2/Racks/Rack1")->GetComponent<ShelfHandler>()->shelf.currentItemIndex, 0);
    }
}

TEST_F(StoreSceneTest, TheCatalogueHasATemplatePerProductThatNeverRuns) {
    Load();
    AllProducts* catalogue = AllProducts::Instance();
    ASSERT_EQ(catalogue->allProducts.size(), 53u) << "every product, the shelf unit too";
    ASSERT_EQ(catalogue->allProductObjects.size(), 52u) << "an item for every product that stands on a shelf";
    std::set<int> types;
    std::set<std::pair<std::uint64_t, std::string>> looks;
    for (int t = 0; t < EnumValueCount(ProductType{}); ++t) {
        const auto type = static_cast<ProductType>(t);
        const ProductAmounts* entry = AllProducts::FindProduct(type);
        ASSERT_NE(entry, nullptr) << t;
        EXPECT_TRUE(entry->mySprite);
        // The name is a key of the built-in tables, whose Arabic differs from the key.
        EXPECT_NE(LocalizationManager::GetArabicTranslation(entry->name), entry->name) << entry->name;
        if (type == ProductType::Shelf) {
            EXPECT_EQ(AllProducts::FindProductObject(type), nullptr) << "a unit never stands on a shelf";
            continue;
        }
        Product* item = AllProducts::FindProductObject(type);
        ASSERT_NE(item, nullptr) << entry->name;
        EXPECT_TRUE(item->gameObject()->activeSelf());
        EXPECT_FALSE(item->gameObject()->activeInHierarchy());
        EXPECT_NE(item->GetComponent<Collider>(), nullptr) << "items are tapped at the counter";
        auto* renderer = item->GetComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        const Color c = renderer->material.color;
        EXPECT_TRUE(looks.insert({renderer->mesh->id(), std::to_string(c.r) + std::to_string(c.g) + std::to_string(c.b)}).second)
            << entry->name << " looks like another product";
        types.insert(t);
    }
    EXPECT_EQ(types.size(), 52u);
}

TEST(StoreContent, TheEconomyIsPlayable) {
    const Catalogue catalogue = LoadCatalogue();
    ASSERT_FALSE(catalogue.products.empty());
    EXPECT_EQ(catalogue.itemsPerBox, 12);
    float cheapestBox = 1e9f;
    const CatalogueEntry* unit = nullptr;
    for (const CatalogueEntry& entry : catalogue.products) {
        const ProductAmounts& p = entry.product;
        SCOPED_TRACE(p.name);
        if (p.myProductType == ProductType::Shelf) {
            unit = &entry;
            continue;
        }
        EXPECT_NEAR(p.myPrice, p.myItemPrice * 12.0f, 0.005f) << "a box holds 12 items";
        EXPECT_GE(p.marketPrice, p.myItemPrice * 1.2f - 0.001f);
        EXPECT_LE(p.marketPrice, p.myItemPrice * 1.5f + 0.001f);
        EXPECT_NEAR(p.maxMarketPrice, p.myItemPrice * 2.0f, p.myItemPrice * 0.2f);
        EXPECT_LE(p.myItemPrice, p.maxMarketPrice);
        EXPECT_GT(p.deliveryTime, 0.0f);
        EXPECT_GT(p.light, 0);
        cheapestBox = std::min(cheapestBox, p.myPrice);
    }
    // A new player's 100 cash buys two to four boxes of the cheapest goods.
    EXPECT_GE(static_cast<int>(100.0f / cheapestBox), 2);
    EXPECT_LE(static_cast<int>(100.0f / cheapestBox), 4);
    // A first day selling that order at market prices earns it back with a profit.
    const CatalogueEntry* cheapest = nullptr;
    for (const CatalogueEntry& entry : catalogue.products)
        if (!cheapest || entry.product.myPrice < cheapest->product.myPrice) cheapest = &entry;
    ASSERT_NE(cheapest->product.myProductType, ProductType::Shelf);

    // A shelf unit can be ordered once the store has grown: not by a new player, dearer than
    // the first locked unit and cheaper than the second, slower to come than a box of goods.
    ASSERT_NE(unit, nullptr) << "the laptop sells shelf units";
    const StoreLayout layout = LoadStoreLayout();
    std::vector<const ShelfUnitPlacement*> locked;
    for (const ShelfUnitPlacement& placement : layout.shelfUnits)
        if (placement.locked) locked.push_back(&placement);
    ASSERT_GE(locked.size(), 2u);
    EXPECT_EQ(unit->myOpening, locked[0]->myOpening);
    EXPECT_GT(unit->product.myPrice, locked[0]->cash);
    EXPECT_LT(unit->product.myPrice, locked[1]->cash);
    for (const CatalogueEntry& entry : catalogue.products)
        if (entry.myOpening <= unit->myOpening && &entry != unit) {
            EXPECT_GT(unit->product.deliveryTime, entry.product.deliveryTime) << entry.product.name;
            EXPECT_GT(unit->product.light, entry.product.light) << entry.product.name;
        }
    const int boxes = static_cast<int>(100.0f / cheapest->product.myPrice);
    EXPECT_GT(boxes * 12 * cheapest->product.marketPrice, boxes * cheapest->product.myPrice);

    ASSERT_GT(catalogue.XPThresholds.size(), catalogue.StoreLevels.size());
    EXPECT_EQ(catalogue.XPThresholds.front(), 0);
    EXPECT_TRUE(std::adjacent_find(catalogue.XPThresholds.begin(), catalogue.XPThresholds.end(),
                                   std::greater_equal<>()) == catalogue.XPThresholds.end())
        << "strictly ascending";
    // The first level comes within a day or two of selling the first order (a whole-dollar XP per dollar).
    EXPECT_LE(catalogue.XPThresholds[1], static_cast<int>(boxes * 12 * cheapest->product.marketPrice));
    EXPECT_GE(catalogue.StoreLevels.size(), 10u);
}

TEST(StoreContent, AMissingFolderFallsBackToAPlayableDefaultLayout) {
    LogCapture log;
    // The loader reports the missing folder as an error but still returns a layout with queue
    // slots, shelf units and denominations, so the store can be built.
    const StoreLayout layout = LoadStoreLayout("/nonexistent-content");
    EXPECT_TRUE(log.ContainsFragment("cannot open", LogLevel::Error));
    EXPECT_EQ(layout.queueSlots.size(), 4u);
    EXPECT_GE(layout.shelfUnits.size(), 4u);
    EXPECT_FALSE(layout.denominations.empty());
    // The catalogue has no such default: with the folder absent its product list is simply empty.
    EXPECT_TRUE(LoadCatalogue("/nonexistent-content").products.empty());
}

} // namespace
