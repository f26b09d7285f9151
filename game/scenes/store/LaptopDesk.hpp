#pragma once

namespace engine {
class GameObject;
}

namespace game {
struct StoreLayout;
}

namespace game::scene {

/// Builds the laptop desk, "Laptop Desk", against the left wall: the laptop on it opens
/// `laptopPanel` (the order screen). Returns the tutorial's pointer over the desk.
engine::GameObject* BuildLaptopDesk(const StoreLayout& layout, engine::GameObject* laptopPanel);

} // namespace game::scene
