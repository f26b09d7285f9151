#pragma once

namespace engine {
class GameObject;
class WorldText;
} // namespace engine

namespace game {
struct StoreLayout;
}

namespace game::scene {

/// The store's shell, "Building": the floor and the pavement customers walk on, the street, the
/// walls and ceiling, the glass front with its door, the shop-name board and the open and closed
/// signs by the door.
struct Building {
    engine::WorldText* shopName = nullptr;     ///< "Building/Shop Name Board/Shop Name"
    engine::GameObject* closeSign = nullptr;   ///< "Building/Glass Front/Closed Sign": opens the shop
    engine::GameObject* openSign = nullptr;    ///< "Building/Glass Front/Open Sign", inactive: closes it
    engine::GameObject* shopPointer = nullptr; ///< the tutorial's pointer over the signs
    engine::GameObject* doorInPointer = nullptr;  ///< inside the doorway, for stages that lead in
    engine::GameObject* doorOutPointer = nullptr; ///< outside it, for stages that lead out
};

/// Builds the building of `layout`.
Building BuildBuilding(const StoreLayout& layout);

} // namespace game::scene
