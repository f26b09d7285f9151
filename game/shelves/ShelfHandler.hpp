#pragma once

#include "engine/core/Task.hpp"
#include "game/interaction/IInteractable.hpp"
#include "game/shelves/Shelf.hpp"

#include <string>

namespace engine {
class WorldText;
}

namespace game {

class DeliveryBox;

/// One shelf: filled in one go from a carried box, restored from its saved record
/// at start; its child number i is the slot of item i.
class ShelfHandler : public IInteractable {
public:
    Shelf shelf;                                 ///< the shelf's record
    engine::Ref<engine::WorldText> productName;  ///< product name on the price tag
    engine::Ref<engine::WorldText> productPrice; ///< selling price on the price tag
    engine::Ref<engine::GameObject> priceTag;    ///< carries the price-tag interactable and an outline
    engine::Ref<engine::GameObject> highlight;   ///< shown while aimed at with a box it accepts

    FIELDS(shelf, productName, productPrice, priceTag, highlight)

    /// Restores the record and rebuilds the items from the saved key, when there is one.
    void Start() override;

    /// Offers the hand button to empty the carried, unplaced box into this empty shelf.
    void Interact() override;
    /// Hides the instruction (unless an object is being placed) and the highlight.
    void NonInteract() override;

    /// Routine: empties `deliveryBox` into the slots one item at a time, then saves.
    engine::Task AddAllProductsToShelf(DeliveryBox* deliveryBox);
    /// Drops destroyed items, writes the record and reads it back; refreshes the price tag and collider.
    void Save();
    /// Switches the price tag's outline on while the price-setting tutorial is pending.
    void CheckForHighlight();
    /// The saved key: shelf name + "ShelfData" + the unit object's name (parent's parent).
    std::string SaveKey() const;

    /// Sets the layer of `parent`'s object and of all its descendants, the object first, depth first.
    static void ChangeLayerRecursive(engine::Transform* parent, int newLayerName);

    /// The hand button's action: hides the controls, locks the player and starts emptying the
    /// held box here; withdraws the hand button. Does nothing more when the shelf can no longer
    /// take the held box (it was dropped or used while the button was up).
    void PlaceHeldBox();
    /// Whether this shelf takes `box` now: unplaced, shelf empty, enough slots, no object being placed.
    bool Accepts(const DeliveryBox* box) const;

private:
    void SetColliderEnabled(bool enabled);
    /// Name and "$#.00" price on the tag.
    void RefreshLabels();
    /// Restores the player's controls after filling.
    void UnlockPlayer();
};

} // namespace game
