/*
 * Exercises a shelf that rebuilds its goods from a saved record, is filled from the delivery box
 * the player holds, and saves itself again. SetUp makes the surroundings but no shelf, because
 * restoring happens on the shelf's first frame and a record must be stored before that. For a
 * fill, HoldBox gives the player a box, Interact offers the hand button, and its press starts a
 * timed routine that RunFor carries to the save. In both cases n items occupy slots 0 to n-1,
 * while the item list runs from the highest slot down.
 */
#include "engine/animation/Animator.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Camera.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Outline.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/core/AllProducts.hpp"
#include "game/core/Product.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/customers/Customer.hpp"
#include "game/customers/CustomerTransforms.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/delivery/PlayerHandler.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"
#include "game/interaction/ObjectMover.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace engine;
using game::ProductAmounts;
using game::ProductType;
using game::SaveCodec;
using game::Shelf;
using game::ShelfHandler;

namespace {

// The number of slot objects BuildShelf puts under the rack, and so the most items the shelf can
// hold.
constexpr int SlotCount = 12;
// Any layer other than 0 would do: the fill tests expect layer 0 afterwards, which proves that
// items and their children were moved off the box's layer.
constexpr int HeldBoxLayer = 7;

// Derives the other prices from the price of one item: 1.5 gives a myPrice of 18, a marketPrice of
// 1.95 and a maxMarketPrice of 3.
ProductAmounts Goods(ProductType type, const std::string& name, float itemPrice) {
    ProductAmounts p;
    p.name = name;
    p.myProductType = type;
    p.myItemPrice = itemPrice;
    p.myPrice = itemPrice * 12.0f;
    p.deliveryTime = 30.0f;
    p.marketPrice = itemPrice * 1.3f;
    p.maxMarketPrice = itemPrice * 2.0f;
    return p;
}

/// A store corner: one shelf unit "Shelf3" holding shelf "Rack1" (12 slots), the catalogue with
/// item templates, the HUD's hand, drop-box and controls, the player and the pending deliveries.
class Shelves : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;

    // The unit, the rack, its collider and the outline stay null until BuildShelf runs, and each
    // further call points them at the new shelf. A test that builds several shelves destroys the
    // old unit first.
    GameObject* unit = nullptr;
    ShelfHandler* rack = nullptr;
    BoxCollider* rackCollider = nullptr;
    Outline* tagOutline = nullptr;
    Button* hand = nullptr;
    Button* dropBox = nullptr;
    CanvasGroup* controls = nullptr;
    FirstPersonController* fpc = nullptr;
    game::PlayerHandler* player = nullptr;
    game::PendingDelivery* deliveries = nullptr;
    game::ObjectMover* mover = nullptr;

    void SetUp() override {
        BuildCatalogue();
        BuildHud();
        BuildPlayer();
        deliveries = GameObject::Create("PendingDelivery")->AddComponent<game::PendingDelivery>();
        deliveries->timerState = game::PendingDelivery::TimerState::Ended;
        mover = GameObject::Create("ObjectMover")->AddComponent<game::ObjectMover>();
        Button* left = GameObject::Create("RotateLeft")->AddComponent<Button>();
        Button* right = GameObject::Create("RotateRight")->AddComponent<Button>();
        // A visible rotate button is how the shelf can tell that the player is placing an object,
        // so both must start hidden or no box would be accepted.
        left->gameObject()->SetActive(false);
        right->gameObject()->SetActive(false);
        mover->rotateLeftButton = left;
        mover->rotateRightButton = right;
    }

    void BuildCatalogue() {
        auto* catalogue = GameObject::Create("AllProducts")->AddComponent<game::AllProducts>();
        for (auto [type, name, price] : {std::tuple{ProductType::Milk, "Milk", 1.5f},
                                         std::tuple{ProductType::Cheese, "Cheese", 2.0f}}) {
            ProductAmounts entry = Goods(type, name, price);
            // Products and templates are added in the same pass and the same order, so both lists
            // hold milk at index 0 and cheese at index 1.
            catalogue->allProducts.push_back(entry);
            GameObject* item = GameObject::Create(std::string(name) + "Item");
            // Template and cap start on layer 4, and the local offset of 0.1 is not zero, so a
            // restored item shows whether its layer was reset to 0 and its pose was kept.
            item->layer = 4;
            item->transform()->SetLocalPosition({0.0f, 0.1f, 0.0f});
            auto* product = item->AddComponent<game::Product>();
            product->product = entry;
            item->AddComponent<TrailRenderer>();
            GameObject::Create("Cap", item->transform())->layer = 4;
            item->SetActive(false); // templates are kept inactive
            catalogue->allProductObjects.push_back(product);
        }
    }

    void BuildHud() {
        GameObject* hud = GameObject::Create("HUD");
        hand = GameObject::Create("Hand", hud->transform())->AddComponent<Button>();
        hand->gameObject()->SetActive(false);
        // Unlike the hand button, this one starts visible, so that a fill can be seen to hide it.
        dropBox = GameObject::Create("DropBox", hud->transform())->AddComponent<Button>();
        controls = GameObject::Create("Controls", hud->transform())->AddComponent<CanvasGroup>();
        auto* ui = hud->AddComponent<game::UIHandler>();
        ui->interactHandBtn = hand;
        ui->dropBoxBtn = dropBox;
        ui->controlsCG = controls;
    }

    void BuildPlayer() {
        GameObject* body = GameObject::Create("Player");
        body->transform()->SetPosition({0.0f, 0.0f, -30.0f});
        fpc = body->AddComponent<FirstPersonController>();
        player = body->AddComponent<game::PlayerHandler>();
        player->fpc = fpc;
    }

    /// The unit object is the shelf's grandparent, which names the saved key.
    void BuildShelf(const std::string& shelfName = "Rack1", const std::string& unitName = "Shelf3") {
        unit = GameObject::Create(unitName);
        // This level between unit and shelf makes the unit the grandparent. Without it the saved
        // key would not be built from "Shelf3".
        GameObject* rows = GameObject::Create("Rows", unit->transform());
        GameObject* shelfObject = GameObject::Create(shelfName, rows->transform());
        shelfObject->transform()->SetPosition({0.0f, 1.0f, 0.0f});
        // The slots are the rack's only children at this point and are created in order, so a
        // slot's child index is its slot number. SlotOf and the tests that walk the children rely
        // on that.
        for (int i = 0; i < SlotCount; ++i) {
            GameObject* slot = GameObject::Create("Slot" + std::to_string(i), shelfObject->transform());
            slot->transform()->SetLocalPosition({0.1f * static_cast<float>(i), 0.0f, 0.0f});
        }
        rackCollider = shelfObject->AddComponent<BoxCollider>();
        // Tag and highlight hang under the unit and not under the rack, where they would be
        // counted as slots.
        GameObject* tag = GameObject::Create("PriceTag", unit->transform());
        tagOutline = tag->AddComponent<Outline>();
        tagOutline->SetEnabled(false);
        tag->SetActive(false);
        GameObject* glow = GameObject::Create("Highlight", unit->transform());
        glow->SetActive(false);

        // The references below are filled in after the component is added. That works because the
        // shelf restores itself on the next frame, so no frame may run before this method returns.
        rack = shelfObject->AddComponent<ShelfHandler>();
        rack->priceTag = tag;
        rack->highlight = glow;
        rack->productName = GameObject::Create("Name", tag->transform())->AddComponent<WorldText>();
        rack->productPrice = GameObject::Create("Price", tag->transform())->AddComponent<WorldText>();
        rack->shelf.shelfC = rackCollider;
        auto* parent = unit->AddComponent<game::ShelfParentHandler>();
        parent->shelfHandlers.push_back(rack);
    }

    /// A held box of `count` items of `product`, for delivery line `line`.
    game::DeliveryBox* HoldBox(const ProductAmounts& product, int count, int line = 0) {
        GameObject* boxObject = GameObject::Create("Box");
        boxObject->layer = HeldBoxLayer;
        boxObject->transform()->SetPosition({0.0f, 1.0f, -1.0f});
        auto* box = boxObject->AddComponent<game::DeliveryBox>();
        box->productAmount = product;
        box->productAmount.deliveryNum = line;
        for (int i = 0; i < count; ++i) {
            // Every item exists twice: a visible display copy that stays in the box, and a hidden
            // real item that flies to the shelf. myItems and myObjects share one index, so landing
            // item 0 hides display copy 0.
            GameObject* shown = GameObject::Create("Shown" + std::to_string(i), boxObject->transform());
            GameObject* item = GameObject::Create("Item" + std::to_string(i), boxObject->transform());
            item->layer = HeldBoxLayer;
            // The child gives the layer change something below the item itself to reach.
            GameObject::Create("Label", item->transform())->layer = HeldBoxLayer;
            item->AddComponent<game::Product>()->product = product;
            item->AddComponent<TrailRenderer>();
            item->SetActive(false);
            box->myItems.emplace_back(shown->transform());
            box->myObjects.emplace_back(item->transform());
        }
        // Being the player's current box is what makes it held; the shelf finds it through this
        // field.
        player->currentDeliveryBox = box;
        return box;
    }

    void StoreRecord(const Shelf& record, const std::string& key = "Rack1ShelfDataShelf3") {
        SaveCodec::SetRecord(key, record);
    }

    // An unreadable record fails the test without stopping it, and the caller goes on with an
    // empty default record.
    Shelf StoredRecord(const std::string& key = "Rack1ShelfDataShelf3") {
        auto stored = SaveCodec::GetRecord(key, Shelf{});
        EXPECT_TRUE(stored.ok()) << stored.error;
        return stored.ok() ? *stored.value : Shelf{};
    }

    // The product's own item price is fixed at 1.0, apart from the shelf price passed in, so a
    // test can tell which of the two an item was given. With 0 items the record counts as
    // unoccupied.
    static Shelf Stocked(ProductType type, const std::string& name, int items, float price) {
        Shelf record;
        record.isOccupied = items > 0;
        record.currentItemIndex = items;
        record.product = Goods(type, name, 1.0f);
        record.currentItemPrice = price;
        return record;
    }

    // Gives -1 for a destroyed item, for one without a parent, and for one whose parent is not a
    // direct child of the rack, such as an item in a customer's bag.
    int SlotOf(const Ref<Transform>& item) const {
        Transform* slot = item ? item->parent() : nullptr;
        return slot && slot->parent() == rack->transform() ? slot->GetSiblingIndex() : -1;
    }

    /// Aims, presses the hand button and runs the fill to its end.
    void FillFromBox() {
        rack->Interact();
        ASSERT_TRUE(hand->gameObject()->activeSelf()) << "the shelf offers the hand button";
        hand->onClick.Invoke();
        // Long enough for a full rack: at about a quarter of a second per item, twelve items take
        // 3 s.
        engine.RunFor(5.0);
    }
};

// --- Restoring -------------------------------------------------------------------------------

TEST_F(Shelves, SavedKeyJoinsShelfNameShelfDataAndUnitName) {
    // No frame has run yet, so the key depends on the object names alone and not on restored data.
    BuildShelf();
    EXPECT_EQ(rack->SaveKey(), "Rack1ShelfDataShelf3");
}

TEST_F(Shelves, RestoresItemsIntoTheFirstSlotsHighestSlotFirst) {
    Shelf record = Stocked(ProductType::Cheese, "Cheese", 5, 2.5f);
    record.currentTakenIndex = 3; // reservations never survive a restart
    StoreRecord(record);
    BuildShelf();
    engine.Frame();

    // Fatal on a wrong size, because the loop below indexes the list directly.
    ASSERT_EQ(rack->shelf.objectT.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const Ref<Transform>& item = rack->shelf.objectT[static_cast<std::size_t>(i)];
        // With five items, entry 0 sits in slot 4 and entry 4 in slot 0.
        EXPECT_EQ(SlotOf(item), 4 - i) << "entry " << i;
        ASSERT_TRUE(item);
        EXPECT_EQ(item->gameObject()->name, "CheeseItem(Clone)");
        EXPECT_TRUE(item->gameObject()->activeInHierarchy());
        EXPECT_EQ(item->localPosition(), Vector3(0.0f, 0.1f, 0.0f)) << "the template's local pose is kept";
        EXPECT_FLOAT_EQ(item->gameObject()->GetComponent<game::Product>()->myCurrentPrice, 2.5f);
        EXPECT_FALSE(item->gameObject()->GetComponent<TrailRenderer>()->enabled());
        EXPECT_EQ(item->gameObject()->layer, 0);
        EXPECT_EQ(item->GetChild(0)->gameObject()->layer, 0);
    }
    for (int slot = 5; slot < SlotCount; ++slot) EXPECT_EQ(rack->transform()->GetChild(slot)->childCount(), 0);
    EXPECT_EQ(rack->shelf.currentItemIndex, 5);
    EXPECT_EQ(rack->shelf.currentTakenIndex, 0);
    EXPECT_EQ(rack->productName->text, "Cheese");
    EXPECT_EQ(rack->productPrice->text, "$2.50");
    EXPECT_TRUE(rack->priceTag->activeSelf());
    // The collider follows the stock: off while the shelf holds goods, on again once it is empty.
    // The later tests for filling, selling out and empty records check the same rule.
    EXPECT_FALSE(rackCollider->enabled());
    EXPECT_TRUE(tagOutline->enabled()) << "the price-setting tutorial is pending";
}

TEST_F(Shelves, RestoredEmptyRecordBuildsNothingAndLeavesTheColliderOn) {
    // Here a record exists but holds no items, which must end like a shelf that was never filled.
    StoreRecord(Stocked(ProductType::Milk, "Milk", 0, 1.0f));
    BuildShelf();
    engine.Frame();
    EXPECT_TRUE(rack->shelf.objectT.empty());
    EXPECT_FALSE(rack->priceTag->activeSelf());
    EXPECT_TRUE(rackCollider->enabled());
    for (int slot = 0; slot < SlotCount; ++slot) EXPECT_EQ(rack->transform()->GetChild(slot)->childCount(), 0);
}

TEST_F(Shelves, PriceTagUsesTheHashDotZeroZeroPattern) {
    // The pattern drops a leading zero, so 0.75 shows as "$.75" and 0 as "$.00". The float nearest
    // to 1.005 lies slightly below it, so rounding its exact value would give 1.00; the expected
    // "$1.01" needs rounding from the short decimal form, with halves going up.
    const struct {
        float price;
        const char* shown;
    } cases[] = {{2.5f, "$2.50"}, {0.75f, "$.75"}, {0.0f, "$.00"}, {12.0f, "$12.00"}, {1.005f, "$1.01"}};
    for (const auto& c : cases) {
        StoreRecord(Stocked(ProductType::Milk, "Milk", 1, c.price));
        BuildShelf();
        engine.Frame();
        EXPECT_EQ(rack->productPrice->text, c.shown) << c.price;
        // The next case uses the same names and therefore the same key, so the old unit has to be
        // gone before a new one is built.
        Destroy(unit);
        engine.Frame();
    }
}

TEST_F(Shelves, WithoutASavedRecordTheSceneStateStays) {
    BuildShelf();
    // Set before the first frame, so a restore that applied a default record in place of the
    // missing one would overwrite it.
    rack->shelf.currentItemPrice = 9.0f;
    engine.Frame();
    EXPECT_FLOAT_EQ(rack->shelf.currentItemPrice, 9.0f);
    EXPECT_TRUE(rack->shelf.objectT.empty());
    EXPECT_TRUE(rackCollider->enabled());
    EXPECT_FALSE(engine::Prefs::HasKey("Rack1ShelfDataShelf3")) << "restoring writes nothing";
}

TEST_F(Shelves, AnUnreadableRecordIsReportedAndKeptAsItIs) {
    // Cut off in the middle of a value, so it cannot be parsed. The text must survive unchanged,
    // as writing an empty shelf over it would lose whatever it still holds.
    engine::Prefs::SetString("Rack1ShelfDataShelf3", "{\"isOccupied\":tru");
    BuildShelf();
    engine.Frame();
    EXPECT_TRUE(log.ContainsFragment("Rack1ShelfDataShelf3", LogLevel::Error));
    EXPECT_EQ(engine::Prefs::GetString("Rack1ShelfDataShelf3"), "{\"isOccupied\":tru");
    EXPECT_TRUE(rack->shelf.objectT.empty());
    EXPECT_TRUE(rackCollider->enabled());
}

TEST_F(Shelves, ARecordOfAProductWithoutTemplateLeavesTheShelfAsTheSceneSetsItUp) {
    // The catalogue holds milk and cheese only, so there is nothing to clone for this product,
    // although the record claims four items.
    StoreRecord(Stocked(ProductType::GrayCoat, "Gray Coat", 4, 3.0f));
    BuildShelf();
    engine.Frame();
    EXPECT_TRUE(log.ContainsFragment("no item template", LogLevel::Error));
    EXPECT_FALSE(rack->shelf.isOccupied);
    EXPECT_TRUE(rack->shelf.objectT.empty());
    EXPECT_EQ(StoredRecord().currentItemIndex, 4) << "the stored record is not touched";
}

TEST_F(Shelves, ASavedPriceThatIsNotASaneNumberSellsAtTheFillPrice) {
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    // The price is looked for in three places: the shelf's saved price, then the item price in the
    // saved product, then the catalogue. The first three cases stop at the product's 1.0; in the
    // last one that is NaN as well, so cheese sells at the catalogue's 2.0.
    const struct {
        float price;
        float productItemPrice;
        float sells;           ///< what each item then costs
        const char* errorWhere; ///< the field named in the error line
    } cases[] = {
        {NaN, 1.0f, 1.0f, "\"Rack1ShelfDataShelf3.currentItemPrice\" = NaN"},
        {-4.0f, 1.0f, 1.0f, "\"Rack1ShelfDataShelf3.currentItemPrice\" = -4"},
        {5e7f, 1.0f, 1.0f, "\"Rack1ShelfDataShelf3.currentItemPrice\" = 5e+07"},
        // The product's own price is bad too: the catalogue's item price for cheese.
        {NaN, NaN, 2.0f, "\"Rack1ShelfDataShelf3.product.myItemPrice\" = NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errorWhere);
        // Emptied for each case, so that an error line from an earlier one cannot satisfy the
        // check below.
        log.Clear();
        Shelf record = Stocked(ProductType::Cheese, "Cheese", 3, c.price);
        record.product.myItemPrice = c.productItemPrice;
        StoreRecord(record);
        BuildShelf();
        engine.Frame();
        ASSERT_EQ(rack->shelf.objectT.size(), 3u);
        for (const Ref<Transform>& item : rack->shelf.objectT)
            EXPECT_FLOAT_EQ(item->gameObject()->GetComponent<game::Product>()->myCurrentPrice, c.sells);
        EXPECT_FLOAT_EQ(rack->shelf.currentItemPrice, c.sells);
        EXPECT_TRUE(log.ContainsFragment(c.errorWhere, LogLevel::Error));
        // NaN never equals itself, so an unchanged NaN has to be recognised with isnan instead of
        // a comparison.
        const float stored = StoredRecord().currentItemPrice;
        EXPECT_TRUE(std::isnan(c.price) ? std::isnan(stored) : stored == c.price) << "the save is not rewritten";
        Destroy(unit);
        engine.Frame();
    }
}

TEST_F(Shelves, MoreSavedItemsThanSlotsFillEverySlotAndNoMore) {
    // Fifteen saved items meet twelve slots: the count is cut to 12, so that it keeps matching the
    // items that really stand on the shelf.
    StoreRecord(Stocked(ProductType::Milk, "Milk", SlotCount + 3, 1.0f));
    BuildShelf();
    engine.Frame();
    EXPECT_EQ(rack->shelf.currentItemIndex, SlotCount);
    EXPECT_EQ(rack->shelf.objectT.size(), static_cast<std::size_t>(SlotCount));
    EXPECT_TRUE(log.ContainsFragment("slots", LogLevel::Error));
}

// --- Offering the shelf ----------------------------------------------------------------------

TEST_F(Shelves, OffersTheHandButtonOnlyForAnUnplacedBoxOnAnEmptyShelf) {
    BuildShelf();
    engine.Frame();
    const ProductAmounts milk = Goods(ProductType::Milk, "Milk", 1.5f);

    enum class Setup { NoBox, PlacedBox, PlacingObject, OccupiedShelf, TooManyItems, Ready };
    const struct {
        Setup setup;
        bool offered;
    } cases[] = {{Setup::NoBox, false},         {Setup::PlacedBox, false},    {Setup::PlacingObject, false},
                 {Setup::OccupiedShelf, false}, {Setup::TooManyItems, false}, {Setup::Ready, true}};
    // One rack serves all cases, so the end of the loop undoes whatever a case changed. Otherwise
    // the last one, Ready, would be refused for a reason left over from an earlier case.
    for (const auto& c : cases) {
        game::DeliveryBox* box = nullptr;
        // Thirteen items for twelve slots: a box that does not fit as a whole is refused, not
        // unloaded in part.
        if (c.setup != Setup::NoBox) box = HoldBox(milk, c.setup == Setup::TooManyItems ? SlotCount + 1 : 12);
        if (c.setup == Setup::PlacedBox) box->productAmount.isPlaced = true;
        if (c.setup == Setup::PlacingObject) mover->rotateLeftButton->gameObject()->SetActive(true);
        rack->shelf.isOccupied = c.setup == Setup::OccupiedShelf;

        log.Clear();
        rack->Interact();
        EXPECT_EQ(hand->gameObject()->activeSelf(), c.offered) << static_cast<int>(c.setup);
        EXPECT_EQ(rack->highlight->activeSelf(), c.offered) << static_cast<int>(c.setup);
        EXPECT_EQ(log.Contains("Added Listener"), c.offered) << static_cast<int>(c.setup);

        // Withdrawing the button and leaving the shelf are separate calls: the first hides the
        // hand button, the second the highlight.
        game::UIHandler::DisableInteractBtn();
        rack->NonInteract();
        EXPECT_FALSE(rack->highlight->activeSelf());
        mover->rotateLeftButton->gameObject()->SetActive(false);
        rack->shelf.isOccupied = false;
        player->currentDeliveryBox = nullptr;
        if (box) Destroy(box->gameObject());
        engine.Frame();
    }
}

TEST_F(Shelves, AnyEmptyShelfTakesABoxOfAProductAnotherShelfHolds) {
    StoreRecord(Stocked(ProductType::Milk, "Milk", 1, 1.8f), "Rack0ShelfDataShelf3");
    BuildShelf();
    // A sibling of the rack under the same rows, so its grandparent is the same unit and its key
    // matches the record stored above.
    GameObject* other = GameObject::Create("Rack0", rack->transform()->parent());
    GameObject::Create("Slot0", other->transform());
    other->AddComponent<ShelfHandler>();
    engine.Frame();

    HoldBox(Goods(ProductType::Milk, "Milk", 1.5f), 6);
    rack->Interact();
    EXPECT_TRUE(hand->gameObject()->activeSelf());
}

// --- Emptying a box --------------------------------------------------------------------------

TEST_F(Shelves, EmptiesABoxOneItemAtATimeAndSavesTheShelf) {
    deliveries->productAmounts.assign(3, ProductAmounts{});
    BuildShelf();
    engine.Frame();
    const ProductAmounts milk = Goods(ProductType::Milk, "Milk", 1.5f);
    game::DeliveryBox* box = HoldBox(milk, 12, 2);

    // Not done through FillFromBox, which runs to the end of the fill, because the checks below
    // look at the state right after the press and between two landings.
    rack->Interact();
    hand->onClick.Invoke();
    // No frame has run since the press, so from here to the price tag everything must happen in
    // the button's own call. The player is locked and the shelf taken before the first item moves.
    EXPECT_FALSE(hand->gameObject()->activeSelf()) << "the press withdraws the hand button";
    EXPECT_FLOAT_EQ(controls->alpha, 0.0f);
    EXPECT_FALSE(fpc->canMove);
    EXPECT_FALSE(fpc->canRotate);
    EXPECT_FALSE(dropBox->gameObject()->activeSelf());
    EXPECT_TRUE(rack->shelf.isOccupied);
    EXPECT_FALSE(rackCollider->enabled());
    EXPECT_TRUE(rack->priceTag->activeSelf());
    EXPECT_EQ(rack->productPrice->text, "$1.50");

    // Items fly strictly one after another, each at least 0.2 s.
    EXPECT_EQ(log.Count("Deliverybox anim: Item0"), 1u);
    EXPECT_FALSE(log.Contains("Deliverybox anim: Item1"));
    // The first item is still in the air: the count goes up when an item lands, not when it sets
    // off.
    engine.RunFor(0.15);
    EXPECT_EQ(rack->shelf.currentItemIndex, 0);
    EXPECT_FALSE(log.Contains("Deliverybox anim: Item1"));
    // At 0.25 s the first item has landed, so the count is 1 while the remaining ones are still to
    // come.
    engine.RunFor(0.1);
    EXPECT_EQ(rack->shelf.currentItemIndex, 1);
    EXPECT_FALSE(engine::Prefs::HasKey("Rack1ShelfDataShelf3")) << "nothing is saved while filling";
    EXPECT_FALSE(box->myItems[0]->gameObject()->activeSelf()) << "its display copy in the box is gone";
    EXPECT_TRUE(box->myItems[11]->gameObject()->activeSelf());

    // Three more seconds for the eleven items left, which allows somewhat more than the minimum
    // flight time for each.
    engine.RunFor(0.25 * 12);
    EXPECT_EQ(rack->shelf.currentItemIndex, 12);
    EXPECT_FLOAT_EQ(rack->shelf.currentItemPrice, 1.5f);
    EXPECT_EQ(engine::Prefs::GetInt("ShelfSettingTutorial"), 1);
    std::size_t animLines = 0;
    // Searching backwards from position 0 can match only at the start of the text, so this counts
    // the lines that begin with the prefix.
    for (const auto& line : log.lines())
        if (line.level == LogLevel::Error && line.text.rfind("Deliverybox anim: ", 0) == 0) ++animLines;
    EXPECT_EQ(animLines, 12u);

    ASSERT_EQ(rack->shelf.objectT.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const Ref<Transform>& item = rack->shelf.objectT[static_cast<std::size_t>(i)];
        // Slots are filled from 0 upwards with Item0 first, yet the list ends up with Item11 from
        // slot 11 in front, the same order that restoring produces.
        EXPECT_EQ(SlotOf(item), 11 - i);
        EXPECT_EQ(item->gameObject()->name, "Item" + std::to_string(11 - i));
        EXPECT_EQ(item->gameObject()->layer, 0);
        EXPECT_EQ(item->GetChild(0)->gameObject()->layer, 0);
        EXPECT_FLOAT_EQ(item->gameObject()->GetComponent<game::Product>()->myCurrentPrice, 1.5f);
        EXPECT_FALSE(item->gameObject()->GetComponent<TrailRenderer>()->enabled());
        EXPECT_NEAR(glm::distance(item->position(), item->parent()->position()), 0.0f, 1e-4f);
    }

    const Shelf stored = StoredRecord();
    EXPECT_TRUE(stored.isOccupied);
    EXPECT_EQ(stored.currentItemIndex, 12);
    EXPECT_FLOAT_EQ(stored.currentItemPrice, 1.5f);
    EXPECT_EQ(stored.product.name, "Milk");
    EXPECT_EQ(stored.product.myProductType, ProductType::Milk);
    EXPECT_FLOAT_EQ(stored.product.maxMarketPrice, milk.maxMarketPrice);
    EXPECT_EQ(stored.product.deliveryNum, 0) << "only the seven product fields are copied";

    // The placed mark is set on the box itself and on its delivery line. The first stops the box
    // from filling another shelf, the second records it in the pending deliveries.
    EXPECT_TRUE(box->productAmount.isPlaced);
    EXPECT_TRUE(deliveries->productAmounts[2].isPlaced);
    EXPECT_FALSE(deliveries->productAmounts[1].isPlaced);
    EXPECT_FLOAT_EQ(controls->alpha, 1.0f);
    EXPECT_TRUE(fpc->canMove);
    EXPECT_TRUE(fpc->canRotate);
    EXPECT_FALSE(dropBox->gameObject()->activeSelf()) << "hidden until the dustbin tutorial is done";

    rack->Interact();
    EXPECT_FALSE(hand->gameObject()->activeSelf()) << "the emptied box cannot fill a shelf again";
}

TEST_F(Shelves, DropBoxButtonReturnsOnceTheDustbinTutorialIsDone) {
    // With this flag set the fill gives the button back at its end; without it the button stays
    // hidden, as the previous test shows.
    engine::Prefs::SetInt("DustbinTutorial", 1);
    deliveries->productAmounts.assign(1, ProductAmounts{});
    BuildShelf();
    engine.Frame();
    HoldBox(Goods(ProductType::Cheese, "Cheese", 2.0f), 3);
    FillFromBox();
    EXPECT_EQ(rack->shelf.currentItemIndex, 3);
    EXPECT_TRUE(dropBox->gameObject()->activeSelf());
}

TEST_F(Shelves, PressAfterTheBoxWasDroppedDoesNothing) {
    BuildShelf();
    engine.Frame();
    HoldBox(Goods(ProductType::Milk, "Milk", 1.5f), 4);
    rack->Interact();
    // The press has to look at the player's current box again and not rely on the one seen when
    // the button was offered. It must also not lock the controls, as no fill would follow to
    // release them.
    player->currentDeliveryBox = nullptr; // dropped while the button was up
    hand->onClick.Invoke();
    engine.RunFor(1.0);
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    EXPECT_FALSE(rack->shelf.isOccupied);
    EXPECT_TRUE(fpc->canMove);
    EXPECT_FLOAT_EQ(controls->alpha, 1.0f);
}

TEST_F(Shelves, ABoxDestroyedWhileItsItemsFlyEndsTheFillAndFreesThePlayer) {
    deliveries->productAmounts.assign(1, ProductAmounts{});
    BuildShelf();
    engine.Frame();
    game::DeliveryBox* box = HoldBox(Goods(ProductType::Milk, "Milk", 1.5f), 6);
    rack->Interact();
    hand->onClick.Invoke();
    engine.RunFor(0.6); // two items landed, the third in flight
    Destroy(box->gameObject());
    // The routine has to notice that its items are gone and still run its closing steps: saving,
    // marking the delivery line and unlocking the player. Stopping short would leave the player
    // unable to move.
    engine.RunFor(2.0);

    EXPECT_EQ(rack->shelf.currentItemIndex, 2);
    EXPECT_EQ(rack->shelf.objectT.size(), 2u) << "the destroyed items are dropped when saving";
    EXPECT_EQ(StoredRecord().currentItemIndex, 2);
    EXPECT_TRUE(deliveries->productAmounts[0].isPlaced);
    EXPECT_TRUE(fpc->canMove);
    EXPECT_FLOAT_EQ(controls->alpha, 1.0f);
}

TEST_F(Shelves, ABoxNamingAMissingDeliveryLineIsReportedNotFatal) {
    BuildShelf();
    engine.Frame();
    HoldBox(Goods(ProductType::Milk, "Milk", 1.5f), 2, 5);
    FillFromBox();
    EXPECT_EQ(rack->shelf.currentItemIndex, 2);
    EXPECT_TRUE(log.ContainsFragment("delivery line 5", LogLevel::Error));
}

TEST_F(Shelves, ACustomerNeverTakesAnItemStillFlyingOntoTheShelf) {
    // A customer reserves an item; the shelf is emptied during its visit and is being filled again
    // from a box at the moment the customer reaches out for its item.
    StoreRecord(Stocked(ProductType::Milk, "Milk", 2, 1.2f));
    BuildShelf();
    deliveries->productAmounts.assign(1, ProductAmounts{});
    GameObject* shopperObject = GameObject::Create("Shopper");
    auto* shopper = shopperObject->AddComponent<game::Customer>();
    shopper->bagT = GameObject::Create("BagT", GameObject::Create("Bag", shopperObject->transform())->transform())
                        ->transform();
    engine.Frame();
    // The routine runs up to its first wait at once, so the reservation can be checked without a
    // frame in between.
    Routines::Start(shopper->SetDemands(unit->GetComponent<game::ShelfParentHandler>(), nullptr));
    ASSERT_EQ(rack->shelf.currentTakenIndex, 1);

    // The goods vanish while the reservation of 1 still stands, which leaves the customer with a
    // promise the shelf can no longer keep.
    for (auto& item : rack->shelf.objectT) Destroy(item->gameObject());
    rack->shelf.currentItemIndex = 0;
    rack->Save();
    HoldBox(Goods(ProductType::Milk, "Milk", 1.5f), 6);
    engine.RunFor(1.4); // the customer reaches out 1.5 s after making its list
    rack->Interact();
    hand->onClick.Invoke(); // the first item flies from 1.4 s to 1.6 s
    engine.RunFor(5.0);

    // An item that counted as both bagged and shelved would still have a slot as its parent.
    for (const auto& carried : shopper->objT) EXPECT_EQ(SlotOf(carried), -1) << "an item in the bag is on the shelf";
    ASSERT_EQ(rack->shelf.objectT.size(), 6u);
    for (const auto& item : rack->shelf.objectT) {
        EXPECT_FALSE(item->GetComponent<game::Product>()->isPicked) << item->gameObject()->name;
        EXPECT_TRUE(item->gameObject()->activeSelf()) << item->gameObject()->name;
    }
    EXPECT_EQ(rack->shelf.currentItemIndex, 6);
    EXPECT_EQ(rack->shelf.currentTakenIndex, 0) << "the promise of the emptied shelf is given back";
    EXPECT_EQ(StoredRecord().currentItemIndex, 6);
}

// --- Saving ----------------------------------------------------------------------------------

TEST_F(Shelves, SaveDropsSoldItemsAndKeepsTheRest) {
    StoreRecord(Stocked(ProductType::Milk, "Milk", 5, 1.2f));
    BuildShelf();
    engine.Frame();
    // A sale of the two highest slots: the checkout destroys them and lowers the count.
    Destroy(rack->shelf.objectT[0]->gameObject());
    // Entries 0 and 1 are the items in slots 4 and 3, so removing them leaves the lower slots
    // filled without a gap.
    Destroy(rack->shelf.objectT[1]->gameObject());
    rack->shelf.currentItemIndex -= 2;
    // No frame has run since the Destroy calls, so saving must already recognise the two entries
    // as gone.
    rack->Save();

    ASSERT_EQ(rack->shelf.objectT.size(), 3u);
    // Of slots 4 to 0 the top two are sold, so the new first entry is the item in slot 2.
    EXPECT_EQ(SlotOf(rack->shelf.objectT[0]), 2);
    EXPECT_TRUE(rack->shelf.isOccupied);
    EXPECT_TRUE(rack->priceTag->activeSelf());
    EXPECT_FALSE(rackCollider->enabled());
    const Shelf stored = StoredRecord();
    EXPECT_EQ(stored.currentItemIndex, 3);
    ASSERT_EQ(stored.objectT.size(), 3u);
    EXPECT_EQ(stored.objectT[0], rack->shelf.objectT[0]) << "within a run the record names the same items";
}

TEST_F(Shelves, SellingTheLastItemEmptiesTheShelfForAnyProduct) {
    StoreRecord(Stocked(ProductType::Milk, "Milk", 2, 1.2f));
    BuildShelf();
    engine.Frame();
    for (auto& item : rack->shelf.objectT) Destroy(item->gameObject());
    rack->shelf.currentItemIndex = 0;
    // Saving is also what returns an emptied shelf to its free state: it clears the occupied mark,
    // hides the tag and turns the collider back on. Without that the box of cheese below would not
    // be accepted.
    rack->Save();

    EXPECT_FALSE(rack->shelf.isOccupied);
    EXPECT_TRUE(rack->shelf.objectT.empty());
    EXPECT_FALSE(rack->priceTag->activeSelf());
    EXPECT_TRUE(rackCollider->enabled());
    EXPECT_FALSE(StoredRecord().isOccupied);
    EXPECT_EQ(StoredRecord().product.name, "Milk") << "the product stays until the next box";

    deliveries->productAmounts.assign(1, ProductAmounts{});
    HoldBox(Goods(ProductType::Cheese, "Cheese", 2.0f), 4);
    FillFromBox();
    EXPECT_EQ(rack->shelf.currentItemIndex, 4);
    EXPECT_EQ(StoredRecord().product.myProductType, ProductType::Cheese);
}

TEST_F(Shelves, ARestartRebuildsTheFilledShelfWithoutReservations) {
    deliveries->productAmounts.assign(1, ProductAmounts{});
    BuildShelf();
    engine.Frame();
    HoldBox(Goods(ProductType::Cheese, "Cheese", 2.0f), 7);
    FillFromBox();
    rack->shelf.currentTakenIndex = 3; // customers were shopping
    rack->shelf.currentItemPrice = 2.75f; // a price set afterwards
    rack->Save();

    // Destroying the unit and building one with the same names stands for a restart: only the
    // stored record links the two shelves.
    Destroy(unit);
    engine.Frame();
    BuildShelf();
    engine.Frame();
    EXPECT_EQ(rack->shelf.currentItemIndex, 7);
    EXPECT_EQ(rack->shelf.currentTakenIndex, 0);
    EXPECT_EQ(rack->shelf.objectT.size(), 7u);
    // Seven items put the first entry in slot 6, just as it was after the fill.
    EXPECT_EQ(SlotOf(rack->shelf.objectT.front()), 6);
    EXPECT_EQ(rack->productPrice->text, "$2.75");
    EXPECT_EQ(rack->productName->text, "Cheese");
}

// --- Highlight and layers --------------------------------------------------------------------

TEST_F(Shelves, PriceTagOutlineOnlyWhileThePriceTutorialIsPendingAndTheTagShows) {
    const struct {
        int tutorial;
        bool tagShown;
        bool outlined;
    } cases[] = {{0, true, true}, {1, true, false}, {0, false, false}};
    for (const auto& c : cases) {
        engine::Prefs::SetInt("ShelfPriceSetTut", c.tutorial);
        // No record is stored and no frame runs, so the tutorial flag and the visibility of the
        // tag are the two things that vary here.
        BuildShelf();
        rack->priceTag->SetActive(c.tagShown);
        rack->CheckForHighlight();
        EXPECT_EQ(tagOutline->enabled(), c.outlined) << c.tutorial << " " << c.tagShown;
        Destroy(unit);
        engine.Frame();
    }
}

TEST_F(Shelves, ChangeLayerRecursiveReachesEveryDescendant) {
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child", root->transform());
    GameObject* grandchild = GameObject::Create("Grandchild", child->transform());
    GameObject* sibling = GameObject::Create("Sibling", root->transform());
    // The sibling comes after a branch two levels deep, so a walk that stopped after the first
    // branch, or went down one level only, would leave an object on layer 5.
    for (GameObject* go : {root, child, grandchild, sibling}) go->layer = 5;
    ShelfHandler::ChangeLayerRecursive(root->transform(), 3);
    for (GameObject* go : {root, child, grandchild, sibling}) EXPECT_EQ(go->layer, 3) << go->name;
}

} // namespace
