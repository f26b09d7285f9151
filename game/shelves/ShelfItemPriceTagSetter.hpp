#pragma once

#include "game/interaction/IInteractable.hpp"

namespace game {

class ShelfHandler;

/// A shelf's price tag: aimed at with empty hands, it offers the price panel.
class ShelfItemPriceTagSetter : public IInteractable {
public:
    engine::Ref<ShelfHandler> shelfHandler;

    FIELDS(shelfHandler)

    /// Shows "Set item price."; without a box in hand also lights the tag and offers the hand button.
    void Interact() override;
    /// Hides the banner and the tag's light.
    void NonInteract() override;
    /// The hand button's action: locks the player and opens the price panel for this shelf.
    void OpenPricePanel();
};

} // namespace game
