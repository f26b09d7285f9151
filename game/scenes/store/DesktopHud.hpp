#pragma once

namespace engine {
class FirstPersonController;
}

namespace game::scene {

struct StoreHud;

/// What a desktop player needs on the store's screen: the crosshair, the key on each action
/// button, the touch controls hidden until a touch arrives, the keys themselves
/// (DesktopControls), and the player held still while the pause, settings or laptop panel is open.
void BuildDesktopHud(const StoreHud& hud, engine::FirstPersonController* player);

} // namespace game::scene
