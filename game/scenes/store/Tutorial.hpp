#pragma once

namespace engine {
class FirstPersonController;
class GameObject;
} // namespace engine

namespace game {
class TutorialManager;
}

namespace game::scene {

struct StoreHud;

/// The tutorial's pointers round the store, each hidden until its stage; a null one (the shelf
/// pointers of a store without units) is left out.
struct TutorialPointers {
    engine::GameObject* laptop = nullptr;
    engine::GameObject* delivery = nullptr;
    engine::GameObject* shelf = nullptr;
    engine::GameObject* bin = nullptr;
    engine::GameObject* price = nullptr;
    engine::GameObject* shop = nullptr;
    engine::GameObject* counter = nullptr;
    engine::GameObject* doorIn = nullptr;  ///< inside the doorway
    engine::GameObject* doorOut = nullptr; ///< outside it
};

/// Builds "TutorialManager" with the HUD's hints and tutorial box, the player's `controller` and
/// each stage's pointers in the order the player meets them.
TutorialManager* BuildTutorialManager(const StoreHud& hud, engine::FirstPersonController* controller,
                                      const TutorialPointers& pointers);

/// What the tutorial leaves to the scene: the looking hint follows the walking hint, the tutorial
/// box closes at its close button and once the player starts serving at the counter.
void WireTutorial(TutorialManager& tutorial, const StoreHud& hud, engine::GameObject* counterPointer);

} // namespace game::scene
