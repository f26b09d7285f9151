#include "game/shelves/ShelfHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Outline.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/AllProducts.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/MoneyFormat.hpp"
#include "game/core/Product.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/core/SavedRanges.hpp"
#include "game/core/SharedPref.hpp"
#include "game/customers/Customer.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/delivery/PlayerHandler.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/guidance/InstructionHandler.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/interaction/ObjectMover.hpp"
#include "game/localisation/SheetText.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace game {

namespace {

constexpr const char* PriceFormat = "#.00";
constexpr const char* PlaceInstruction = "Place the items on rack.";
// Flights run one after another, so a box of 10 items takes at least about 2 seconds to unload.
constexpr float FlightSeconds = 0.2f;

// Tests the whole hierarchy, so a button that is on under a hidden parent counts as not visible.
bool Visible(const engine::Button* button) { return button && button->gameObject()->activeInHierarchy(); }

/// True while the object mover holds a piece of furniture (its rotate buttons are up).
bool PlacingAnObject(bool leftOnly) {
    const ObjectMover* mover = ObjectMover::Instance();
    if (!mover) return false;
    if (Visible(mover->rotateLeftButton.get())) return true;
    return !leftOnly && Visible(mover->rotateRightButton.get());
}

/// Items on a shelf stand still; the trail only belongs to their flight to the counter.
void StopTrail(engine::GameObject* item) {
    if (auto* trail = item->GetComponent<engine::TrailRenderer>()) trail->SetEnabled(false);
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

} // namespace

// Builds the key from this object's name and that of its grandparent, the unit. A shelf "A" two
// levels below "Rack" gets "A", the tag, then "Rack". Renaming either object or changing the
// nesting cuts the shelf off from its saved record.
std::string ShelfHandler::SaveKey() const {
    const engine::Transform* parent = transform()->parent();
    const engine::Transform* unit = parent ? parent->parent() : nullptr;
    return gameObject()->name + SharedPref::ShelfData + (unit ? unit->gameObject()->name : std::string());
}

// Restores in stages: read the record, make sure its items can be built, adopt it, bring its
// numbers into range, then create the items. The early returns come before shelf is assigned, so a
// rejected record leaves the scene's state whole.
void ShelfHandler::Start() {
    const std::string key = SaveKey();
    if (!engine::Prefs::HasKey(key)) return;

    CodecResult<Shelf> stored = SaveCodec::GetRecord(key, Shelf{});
    if (!stored.ok()) {
        // The shelf keeps its scene state; the stored text stays untouched for a later fix.
        if (stored.failed()) detail::LogUnreadable(key, stored.error);
        return;
    }
    const Product* itemTemplate = AllProducts::FindProductObject(stored.value->product.myProductType);
    // A missing template matters only when there are items to build; an empty shelf may hold a
    // product type without one.
    if (!itemTemplate && stored.value->currentItemIndex > 0) {
        engine::Log::Error("Shelf \"" + key + "\" holds product type " +
                           std::to_string(static_cast<int>(stored.value->product.myProductType)) +
                           ", which has no item template; the shelf is left as the scene sets it up.");
        return;
    }

    // Taken before the whole record is overwritten on the next line, since the scene's collider
    // reference would be lost there.
    const engine::Ref<engine::BoxCollider> sceneCollider = shelf.shelfC;
    shelf = std::move(*stored.value);
    if (!shelf.shelfC) shelf.shelfC = sceneCollider; // a handle from an earlier run never resolves

    const int slots = transform()->childCount();
    // The loop below asks for one child per item, so the count must not exceed the slots: 12 saved
    // items on 8 slots become 8.
    if (shelf.currentItemIndex > slots) {
        engine::Log::Error("Shelf \"" + key + "\" was saved with " + std::to_string(shelf.currentItemIndex) +
                           " items but has " + std::to_string(slots) + " slots; the extra items are dropped.");
        shelf.currentItemIndex = slots;
    }
    // A negative count becomes 0, which builds nothing and leaves the collider on.
    shelf.currentItemIndex = std::max(shelf.currentItemIndex, 0);
    SavedRanges::CheckProduct(key + ".product", shelf.product);
    // A bad price sells at what a fresh fill from a box would ask.
    shelf.currentItemPrice =
        SavedRanges::Price.Check(key + ".currentItemPrice", shelf.currentItemPrice, shelf.product.myItemPrice);

    // The loaded references belong to objects of an earlier run, so the list is rebuilt from the
    // new items.
    shelf.objectT.clear();
    for (int index = 0; index < shelf.currentItemIndex; ++index) {
        // Each item becomes a child of its slot, the same arrangement a landing produces in
        // AddAllProductsToShelf.
        engine::GameObject* item = engine::Instantiate(itemTemplate->gameObject(), transform()->GetChild(index));
        item->SetActive(true); // templates are kept inactive
        shelf.objectT.emplace_back(item->transform());
        if (auto* product = item->GetComponent<Product>()) product->myCurrentPrice = shelf.currentItemPrice;
        StopTrail(item);
        ChangeLayerRecursive(item->transform(), 0);
    }
    // Highest slot first: customers take from the front, so the shelf empties from its end.
    std::reverse(shelf.objectT.begin(), shelf.objectT.end());

    RefreshLabels();
    shelf.currentTakenIndex = 0; // reservations never survive a restart
    SetShown(priceTag, shelf.isOccupied);
    // An empty shelf stays open to the player's aim so that it can be filled; a stocked one does
    // not.
    SetColliderEnabled(shelf.currentItemIndex == 0);
    CheckForHighlight();
}

// Decides whether this box may be unloaded here: it still has its goods, the shelf is free and no
// furniture is being placed. Interact asks it before offering the button and PlaceHeldBox asks
// again on the press, because the held box or the shelf can change in between.
bool ShelfHandler::Accepts(const DeliveryBox* box) const {
    if (!box || box->productAmount.isPlaced || shelf.isOccupied || PlacingAnObject(false)) return false;
    // Item i lands in slot i: a box with more items than slots cannot go here.
    return box->myObjects.size() <= static_cast<std::size_t>(transform()->childCount());
}

void ShelfHandler::Interact() {
    if (!Accepts(PlayerHandler::CurrentDeliveryBox())) return;
    SetShown(highlight, true);
    engine::Log::Info("Added Listener");
    InstructionHandler::Instance()->ShowInstruction(PlaceInstruction);
    if (engine::Button* hand = UIHandler::InteractHandBtn()) {
        hand->gameObject()->SetActive(true);
        // The listener holds a Ref, so a press after the shelf is destroyed does nothing.
        hand->onClick.AddListener([self = engine::Ref<ShelfHandler>(this)] {
            if (self) self->PlaceHeldBox();
        });
    }
}

// Locks the player and starts the unloading. Each way out of the coroutine goes through
// UnlockPlayer, which gives the controls back; a new exit there must do the same or the player
// stays frozen.
void ShelfHandler::PlaceHeldBox() {
    DeliveryBox* box = PlayerHandler::CurrentDeliveryBox();
    if (Accepts(box)) {
        if (engine::CanvasGroup* controls = UIHandler::ControlsCG()) controls->alpha = 0.0f;
        if (engine::FirstPersonController* fpc = PlayerHandler::FCP()) {
            fpc->canMove = false;
            fpc->canRotate = false;
        }
        StartCoroutine(AddAllProductsToShelf(box));
    }
    // Runs for a refused box too, so a stale offer does not leave the hand button up.
    UIHandler::DisableInteractBtn();
}

void ShelfHandler::NonInteract() {
    // While furniture is being placed, the instruction on screen is left alone, as it may belong
    // to that task.
    if (!PlacingAnObject(true)) InstructionHandler::Instance()->HideInstruction();
    SetShown(highlight, false);
}

engine::Task ShelfHandler::AddAllProductsToShelf(DeliveryBox* deliveryBox) {
    // Held across every wait below: the box may be destroyed while its items fly.
    const engine::Ref<DeliveryBox> box(deliveryBox);
    if (!box) {
        // The caller has already locked the player, so even this early exit has to unlock.
        UnlockPlayer();
        co_return;
    }

    InstructionHandler::Instance()->HideInstruction();
    if (engine::Button* dropBox = UIHandler::DropBoxBtn()) dropBox->gameObject()->SetActive(false);

    // Claimed before the first wait, so Accepts turns down a second box while the items are still
    // flying.
    shelf.isOccupied = true;
    SetColliderEnabled(false);

    // A copy, so the product data and the line number remain available if the box is destroyed
    // during the flights.
    const ProductAmounts boxProduct = box->productAmount;
    shelf.currentItemPrice = boxProduct.myItemPrice;
    shelf.product.myProductType = boxProduct.myProductType;
    shelf.product.myItemPrice = boxProduct.myItemPrice;
    shelf.product.myPrice = boxProduct.myPrice;
    shelf.product.deliveryTime = boxProduct.deliveryTime;
    shelf.product.name = boxProduct.name;
    shelf.product.marketPrice = boxProduct.marketPrice;
    shelf.product.maxMarketPrice = boxProduct.maxMarketPrice;

    SetShown(priceTag, true);
    RefreshLabels();

    // Fixed at the start; the loop condition also tests the box reference, which ends the
    // unloading if the box disappears between two items.
    const std::size_t count = box->myObjects.size();
    for (std::size_t i = 0; i < count && box; ++i) {
        engine::Transform* item = box->myObjects[i].get();
        engine::Transform* slot =
            static_cast<int>(i) < transform()->childCount() ? transform()->GetChild(static_cast<int>(i)) : nullptr;
        // Skips a destroyed item or a missing slot and goes on with the rest; the count grows on
        // landing, so skipped items are not counted.
        if (!item || !slot) continue;

        engine::Log::Error("Deliverybox anim: " + item->gameObject()->name);
        item->gameObject()->SetActive(true);
        if (i < box->myItems.size())
            if (engine::Transform* shown = box->myItems[i].get()) shown->gameObject()->SetActive(false);
        SoundManager::Instance()->PlaySound(SoundName::Placing);

        // Shared by the landing callback and the wait below, so the flag stays valid whichever of
        // them finishes last.
        auto landed = std::make_shared<bool>(false);
        engine::Tween flight = engine::Tween::Move(item, slot->position(), FlightSeconds)
                                   .OnComplete([self = engine::Ref<ShelfHandler>(this),
                                                itemRef = engine::Ref<engine::Transform>(item),
                                                slotRef = engine::Ref<engine::Transform>(slot), landed] {
                                       engine::Transform* landing = itemRef.get();
                                       // The shelf or the item may be gone by the time the flight
                                       // ends; then nothing is listed or counted.
                                       if (!self || !landing) return;
                                       ChangeLayerRecursive(landing, 0);
                                       // The true argument keeps the world position, so the item
                                       // stays where the flight ended when it becomes the slot's
                                       // child.
                                       landing->SetParent(slotRef.get(), true);
                                       if (auto* product = landing->gameObject()->GetComponent<Product>())
                                           product->myCurrentPrice = self->shelf.currentItemPrice;
                                       StopTrail(landing->gameObject());
                                       // Listed only now: customers take from objectT, and an item in
                                       // flight is not for sale yet.
                                       self->shelf.objectT.emplace_back(landing);
                                       // Raised together with the list entry, so HasGoods sees an
                                       // item as soon as it has landed, even while others are
                                       // still to come.
                                       ++self->shelf.currentItemIndex;
                                       *landed = true;
                                   });
        // A tween dies with its item; then go on instead of waiting for a landing that never comes.
        // Named first: GCC 12 mishandles a closure temporary inside a co_await expression.
        const std::function<bool()> settled = [landed, flight] { return *landed || !flight.IsActive(); };
        co_await engine::WaitUntil(settled);
    }

    // Items landed in rising slot order; reversing gives the same highest-first order that Start
    // builds. It has to come before Save, which stores the list.
    std::reverse(shelf.objectT.begin(), shelf.objectT.end());

    // The box's own number: its line may have been renumbered while the items flew.
    const std::int32_t line = box ? box->productAmount.deliveryNum : boxProduct.deliveryNum;
    PendingDelivery::Instance()->MarkBoxUsed(line);
    // Marks the box as emptied, so Accepts refuses to unload it onto another shelf.
    if (box) box->productAmount.isPlaced = true;

    engine::Prefs::SetInt(SharedPref::ShelfSettingTutorial, 1);
    Save();

    if (engine::Prefs::GetInt(SharedPref::DustbinTutorial, 0) != 1) TutorialManager::Instance()->StartDustbinTutorial();
    if (SaveCodec::GetFlag(SharedPref::ShopOpenStatus)) {
        GameManager* manager = GameManager::Instance();
        // Started on the manager rather than on this shelf, so the coroutine belongs to the
        // manager.
        manager->StartCoroutine(manager->Star());
    }
    UnlockPlayer();
}

void ShelfHandler::UnlockPlayer() {
    if (engine::CanvasGroup* controls = UIHandler::ControlsCG()) controls->alpha = 1.0f;
    if (engine::FirstPersonController* fpc = PlayerHandler::FCP()) {
        fpc->canMove = true;
        fpc->canRotate = true;
    }
    // The drop button comes back only once the dustbin tutorial's saved value is 1; until then it
    // stays hidden after unloading.
    if (engine::Button* dropBox = UIHandler::DropBoxBtn())
        dropBox->gameObject()->SetActive(engine::Prefs::GetInt(SharedPref::DustbinTutorial, 0) == 1);
}

// Brings the record into a consistent state, stores it, and refreshes everything that shows it.
// Call it after changing the item count, since this is where an emptied shelf becomes free for a
// new box.
void ShelfHandler::Save() {
    // Drops references to items that have since been destroyed, so the stored list names living
    // ones.
    std::erase_if(shelf.objectT, [](const engine::Ref<engine::Transform>& item) { return !item; });
    const bool empty = shelf.currentItemIndex <= 0;
    // The product data stays in the record; clearing isOccupied is enough for Accepts to take the
    // next box.
    if (empty) shelf.isOccupied = false;

    const std::string key = SaveKey();
    SaveCodec::SetRecord(key, shelf);
    // Adopt what the store holds, so memory never drifts from the saved record.
    CodecResult<Shelf> back = SaveCodec::GetRecord(key, Shelf{});
    // If the record cannot be read back, the state in memory stays as it is.
    if (back.ok()) shelf = std::move(*back.value);

    RefreshLabels();
    SetShown(priceTag, !empty);
    SetColliderEnabled(empty);
}

void ShelfHandler::CheckForHighlight() {
    // The outline is a hint for setting a price, shown until that tutorial's saved value is 1, and
    // only on a visible tag.
    if (engine::Prefs::GetInt(SharedPref::ShelfPriceSetTut, 0) == 1) return;
    engine::GameObject* tag = priceTag.get();
    if (!tag || !tag->activeSelf()) return;
    if (auto* outline = tag->GetComponent<engine::Outline>()) outline->SetEnabled(true);
}

void ShelfHandler::ChangeLayerRecursive(engine::Transform* parent, int newLayerName) {
    if (!parent) return;
    parent->gameObject()->layer = newLayerName;
    // Goes through the whole subtree, because a layer is set per object and does not pass down to
    // children.
    for (engine::Transform* child : parent->children()) ChangeLayerRecursive(child, newLayerName);
}

void ShelfHandler::SetColliderEnabled(bool enabled) {
    if (auto* collider = GetComponent<engine::Collider>()) collider->SetEnabled(enabled);
}

void ShelfHandler::RefreshLabels() {
    if (engine::WorldText* label = productName.get()) label->text = SheetText::Show(shelf.product.name);
    if (engine::WorldText* label = productPrice.get())
        label->text = MoneyFormat::Dollars(shelf.currentItemPrice, PriceFormat);
}

} // namespace game
