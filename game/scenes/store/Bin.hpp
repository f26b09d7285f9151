#pragma once

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace game {
class GameManager;
struct StoreLayout;
} // namespace game

namespace game::scene {

/// The bin on the pavement, "Bin": the box in the player's hands goes in at its mouth.
struct Bin {
    engine::Transform* mouth = nullptr;   ///< "Bin/Bin Mouth", where a thrown box flies to
    engine::GameObject* pointer = nullptr; ///< the tutorial's pointer over it
};

/// Builds the bin of `layout`; using it has `manager` throw the carried box away.
Bin BuildBin(const StoreLayout& layout, GameManager* manager);

} // namespace game::scene
