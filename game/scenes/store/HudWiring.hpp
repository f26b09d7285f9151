#pragma once

namespace engine {
class Camera;
class GameObject;
class Transform;
} // namespace engine

namespace game {
class CheckoutHandler;
class GameManager;
class RaycastHandler;
class StoreAssets;
class UIHandler;
} // namespace game

namespace game::scene {

struct StoreHud;

/// What the HUD's buttons act on besides the HUD itself.
struct HudTargets {
    StoreAssets* assets = nullptr;            ///< makes the sound toggles' on and off pictures
    GameManager* manager = nullptr;
    RaycastHandler* ray = nullptr;            ///< the player's interaction ray
    engine::Camera* playerCamera = nullptr;   ///< off while serving at the counter
    CheckoutHandler* counter = nullptr;       ///< its "Cash Register" starts serving
    engine::GameObject* openSign = nullptr;
    engine::GameObject* closeSign = nullptr;
    engine::Transform* binMouth = nullptr;
};

/// Adds the HUD's handler, "UIHandler", and wires what the scene opens and closes by itself: the
/// bank popup, the price panel (filled here), the pause, settings and laptop panels, the
/// manager's buttons (shop name, drop and dispose of a box), the signs that open and close the
/// shop, and checkout mode (the register enters it, the leave button ends it).
UIHandler* WireHud(StoreHud& hud, const HudTargets& targets);

} // namespace game::scene
