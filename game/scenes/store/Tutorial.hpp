#pragma once

namespace engine {
class GameObject;
}

namespace game {
class TutorialManager;
}

namespace game::scene {

struct StoreHud;

/// What the tutorial leaves to the scene: the looking hint follows the walking hint, the tutorial
/// box closes at its close button and once the player starts serving at the counter.
void WireTutorial(TutorialManager& tutorial, const StoreHud& hud, engine::GameObject* counterPointer);

} // namespace game::scene
