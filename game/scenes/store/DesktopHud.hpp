#pragma once

namespace engine {
class FirstPersonController;
class GameObject;
} // namespace engine

namespace game::scene {

struct StoreHud;

/// What a desktop player needs on the store's screen: the crosshair, the key on each action
/// button, the touch controls hidden until a touch arrives, the keys themselves
/// (DesktopControls), and the player held still while the pause, settings or laptop panel is open.
/// Returns the crosshair's mark, which placement hides while a unit is carried.
engine::GameObject* BuildDesktopHud(const StoreHud& hud, engine::FirstPersonController* player);

} // namespace game::scene
