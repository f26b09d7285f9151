#pragma once

#include "game/core/ProductAmounts.hpp"
#include "game/interaction/IInteractable.hpp"

#include <vector>

namespace game {

/// A delivered box the player picks up, carries and empties onto a shelf. Only
/// what stocking and the game manager use so far.
class DeliveryBox : public IInteractable {
public:
    ProductAmounts productAmount; ///< the box's product; deliveryNum and isPlaced are state
    std::vector<engine::Ref<engine::Transform>> myItems;   ///< the models shown inside the open box
    std::vector<engine::Ref<engine::Transform>> myObjects; ///< the items put on a shelf; inactive until then

    FIELDS(productAmount, myItems, myObjects)

    /// Offers the hand button to pick the box up, unless a box is already held.
    void Interact() override;
    /// Hides the instruction and the highlight.
    void NonInteract() override;
    /// Lets go of the held box: closes it and lets it fall.
    void Drop();
};

} // namespace game
