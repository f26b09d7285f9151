#pragma once

#include "engine/render/Material.hpp"
#include "game/interaction/IInteractable.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Button;
class MeshRenderer;
class Text;
} // namespace engine

namespace game {

class ShelfParentHandler;

/// The lockable slot of a shelf unit that must be bought: the unit wears green until it is, and
/// the slot takes the aim so its shelves cannot be used. Bought once, for good.
class GreenShelfBuyHandler : public IInteractable {
public:
    std::vector<engine::Material> green;    ///< locked look, one per renderer
    std::vector<engine::Material> shelfMat; ///< the unit's own look, one per renderer
    /// The unit's renderers; renderer i wears green[i] or shelfMat[i].
    std::vector<engine::Ref<engine::MeshRenderer>> meshRenderer;
    bool isBought = false;
    engine::Ref<engine::GameObject> buyShelfPanel;
    engine::Ref<engine::Button> buyBtn;
    engine::Ref<ShelfParentHandler> shelfParentHandler;
    engine::Ref<engine::Button> openShop; ///< clicked for the player who lacks the cash
    float cash = 0.0f;                    ///< price in cash
    engine::Ref<engine::Text> cashTxt;
    std::int32_t myOpening = 0;           ///< store level from which it can be bought

    FIELDS(green, shelfMat, meshRenderer, isBought, buyShelfPanel, buyBtn, shelfParentHandler, openShop, cash, cashTxt,
           myOpening)

    /// Restores the bought flag, then the look.
    void OnEnable() override;
    /// The bought or locked look; the slot shows only while locked.
    void CheckMat();
    /// Offers the hand button: the level message while the store is too small, else the buy panel.
    void Interact() override;
    void NonInteract() override {}
    /// The hand button's action.
    void Offer();
    /// The buy button's action: pays and buys when the cash suffices, else clicks `openShop`.
    void TryBuy();
    /// Records the unit as bought and hands it over to the store.
    void Buy();
    /// "IsShelfBought" + the unit object's name.
    std::string SaveKey() const;

private:
    void Restore();
};

} // namespace game
