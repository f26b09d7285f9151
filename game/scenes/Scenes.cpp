#include "game/scenes/Scenes.hpp"

#include "engine/core/Engine.hpp"
#include "game/localisation/AddLocalization.hpp"

namespace game {

namespace {

/// Moves on to another scene as soon as it starts.
class SceneForward final : public engine::Component {
public:
    int next = LoadingScene;
    FIELDS(next)

    void Start() override { engine::SceneManager::LoadScene(next); }
};

void BuildConsent(engine::Scene&) {
    // The consent screen comes later; for now the start moves straight on.
    engine::GameObject::Create("Consent")->AddComponent<SceneForward>()->next = LoadingScene;
}

void BuildLoading(engine::Scene& scene) {
    engine::GameObject::Create("Loading");
    AddLocalization(scene); // kept for the whole run: downloads the sheet at start
}
void BuildMenu(engine::Scene&) { engine::GameObject::Create("Menu"); }
void BuildStore(engine::Scene&) { engine::GameObject::Create("Store"); }

} // namespace

void RegisterScenes() {
    engine::SceneManager::Register(ConsentScene, "Consent", BuildConsent);
    engine::SceneManager::Register(LoadingScene, "Loading", BuildLoading);
    engine::SceneManager::Register(MenuScene, "Menu", BuildMenu);
    engine::SceneManager::Register(StoreScene, "Store", BuildStore);
}

} // namespace game
