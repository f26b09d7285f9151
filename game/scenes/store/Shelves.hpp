#pragma once

#include <vector>

namespace engine {
class GameObject;
}

namespace game {
class ShelfParentHandler;
struct StoreLayout;
} // namespace game

namespace game::scene {

struct StoreHud;

/// The store's shelf units and the template a bought unit is copied from.
struct Shelves {
    std::vector<ShelfParentHandler*> units;      ///< "Shelves/<name>", in the layout's order
    engine::GameObject* shelfTemplate = nullptr; ///< "Templates/Shelf", under an inactive holder
    // The tutorial's pointers over the unit a player walking in faces first; null without units.
    engine::GameObject* shelfPointer = nullptr;
    engine::GameObject* pricePointer = nullptr;
};

/// Builds the units of `layout` under "Shelves", each locked one behind its slot under "Locked
/// Slots" (with the buy panel they share added to `hud`), and the shelf template.
Shelves BuildShelves(const StoreLayout& layout, StoreHud& hud);

} // namespace game::scene
