/*
 * Tells the scene manager how to build each scene, localising the loading and store scenes
 * straight after their builders, since that step works on objects already present.
 */
#include "game/scenes/Scenes.hpp"

#include "engine/core/Engine.hpp"
#include "game/frontend/ButtonClickSound.hpp"
#include "game/scenes/LoadingScene.hpp"
#include "game/scenes/MenuScene.hpp"
#include "game/scenes/SceneTexts.hpp"
#include "game/scenes/StoreScene.hpp"

namespace game {

void RegisterScenes() {
    engine::SceneManager::Register(ConsentScene, "Consent", BuildConsentScene);
    engine::SceneManager::Register(LoadingScene, "Loading", [](engine::Scene& scene) {
        BuildLoadingScene(scene);
        LocalizeSceneTexts(scene);
    });
    // Needs no wrapper, because BuildMenuScene localises its texts and adds the click sounds
    // itself, at set points in its own order.
    engine::SceneManager::Register(MenuScene, "Menu", BuildMenuScene);
    engine::SceneManager::Register(StoreScene, "Store", [](engine::Scene& scene) {
        BuildStoreScene(scene);
        LocalizeSceneTexts(scene);
        for (engine::GameObject* root : scene.GetRootGameObjects()) ButtonClickSound::AddToEveryButton(root->transform());
    });
}

} // namespace game
