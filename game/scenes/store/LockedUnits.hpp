#pragma once

#include "game/scenes/StoreContent.hpp"

#include <string>

namespace engine {
class Button;
class GameObject;
class Text;
class Transform;
} // namespace engine

namespace game {
class GreenShelfBuyHandler;
class ShelfParentHandler;
} // namespace game

namespace game::scene {

/// The buy panel that every locked unit shares, "HUD/Buy Shelf Panel".
struct BuyShelfPanel {
    engine::GameObject* panel = nullptr; ///< inactive until a slot offers its unit
    engine::Text* cashTxt = nullptr;
    engine::Button* buy = nullptr;
    engine::Button* close = nullptr;
    engine::Button* openShop = nullptr;  ///< never shown: clicked for a player short of cash
};

/// Builds the buy panel under `hudRoot`; `notEnough` is shown when the cash falls short.
BuyShelfPanel BuildBuyShelfPanel(engine::Transform* hudRoot, engine::GameObject* notEnough);

/// Locks `unit`: a slot `name` under `parent` that wears the unit green until it is bought, shows its
/// price and level and takes the aim in front of its shelves.
GreenShelfBuyHandler* BuildLockedSlot(ShelfParentHandler* unit, const ShelfUnitPlacement& placement,
                                      const StoreLayout& layout, const std::string& name, engine::Transform* parent,
                                      const BuyShelfPanel& panel);

} // namespace game::scene
