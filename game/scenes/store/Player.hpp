#pragma once

namespace engine {
class Camera;
class FirstPersonController;
} // namespace engine

namespace game {
class PlayerHandler;
class RaycastHandler;
struct StoreLayout;
} // namespace game

namespace game::scene {

struct StoreHud;

/// The player, "Player": a character body with the first-person controls of the HUD's joystick
/// and look area, the eye camera "Player/Main Camera" with the interaction ray, the camera that
/// draws the carried box, the hold point, and the guard that brings a fallen player back inside.
struct StorePlayer {
    engine::Camera* camera = nullptr; ///< the player's view
    RaycastHandler* ray = nullptr;
    engine::FirstPersonController* controller = nullptr;
    PlayerHandler* handler = nullptr;
};

/// Builds the player at the layout's start, looking where it says.
StorePlayer BuildPlayer(const StoreLayout& layout, const StoreHud& hud);

} // namespace game::scene
