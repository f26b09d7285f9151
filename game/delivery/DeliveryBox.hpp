#pragma once

#include "engine/render/Outline.hpp" // full type, so code that adds a box needs no extra include
#include "game/core/ProductAmounts.hpp"
#include "game/interaction/IInteractable.hpp"

#include <vector>

namespace game {

/// A delivered box the player picks up, carries and empties onto a shelf, or a box holding a
/// shelf unit. Lying boxes are on layer 0; the box in hand and everything in it on layer 13.
class DeliveryBox : public IInteractable {
public:
    static constexpr int LyingLayer = 0;
    static constexpr int HeldLayer = 13;
    static constexpr float ShelfDistanceMetres = 3.0f; ///< a unit from a shelf box stands this far ahead

    ProductAmounts productAmount; ///< the box's product; deliveryNum and isPlaced are state
    std::vector<engine::Ref<engine::Transform>> myItems;   ///< the models shown inside the open box
    std::vector<engine::Ref<engine::Transform>> myObjects; ///< the items put on a shelf; inactive until then
    engine::Ref<engine::GameObject> closed;   ///< the closed-box model
    engine::Ref<engine::GameObject> opened;   ///< the open-box model
    engine::Ref<engine::Outline> highlight;   ///< the box's outline
    bool IsShelf = false;                     ///< holds a shelf unit instead of products
    engine::Ref<engine::GameObject> Shelf;    ///< template of the unit a shelf box turns into
    engine::Ref<engine::GameObject> Box;      ///< the box model of a shelf box

    FIELDS(productAmount, myItems, myObjects, closed, opened, highlight, IsShelf, Shelf, Box)

    /// Lying layer for the whole box; items hidden; new players' product boxes glow.
    void Start() override;
    /// Offers the hand button to pick the box up, unless a box or a piece of furniture is already held.
    void Interact() override;
    /// Hides the instruction and the highlight.
    void NonInteract() override;
    /// Lets go of the held box: closes it and lets it fall.
    void Drop();

    /// Turns a shelf box into a unit 3 m in front of the player, facing the player, named as the
    /// game manager names rebuilt units, and hands it to the object mover already held. Setting it
    /// down counts it as added and uses up the box. Returns the unit, or null (logged).
    engine::GameObject* InstaiateShelf();

    /// Sets the layer of `parent` and of all its descendants.
    static void ChangeLayerRecursive(engine::GameObject* parent, int newLayer);

    /// True from the pick-up until the box arrives in the hands.
    bool IsLifting() const { return lifting_; }

private:
    /// Hand button on a box of products: lift it into the hands, open it on arrival.
    void PickUpBox();
    /// Hand button on a shelf box: lift it into the hands and turn it into a unit on arrival.
    void PickUpShelfBox();
    /// False (with a warning) when the player's hands are taken: a box, or furniture being placed.
    bool HandsFree() const;

    bool lifting_ = false;
};

} // namespace game
