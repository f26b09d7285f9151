#include "game/scenes/Scenes.hpp"

#include "engine/core/Engine.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/localisation/AddLocalization.hpp"
#include "game/scenes/SceneTexts.hpp"
#include "game/scenes/StoreScene.hpp"
#include "game/localisation/DropdownHandler.hpp"
#include "game/localisation/LocalizeText.hpp"

namespace game {

namespace {

/// Moves on to another scene when it starts, or `delaySec` seconds later.
class SceneForward final : public engine::Component {
public:
    int next = LoadingScene;
    float delaySec = 0.0f;
    FIELDS(next, delaySec)

    void Start() override {
        if (delaySec <= 0.0f)
            Go();
        else
            Invoke(&SceneForward::Go, delaySec);
    }
    void Go() { engine::SceneManager::LoadScene(next); }
};

/// Loads the store when its button is pressed.
class StartStore final : public engine::Component {
public:
    void Press() { engine::SceneManager::LoadScene(StoreScene); }
};

engine::Text* Localized(engine::Text* label) {
    auto* localize = label->gameObject()->AddComponent<LocalizeText>();
    localize->myData.myText = label;
    localize->myData.myTextString = label->text;
    return label;
}

void BuildConsent(engine::Scene&) {
    // The consent screen comes later; for now the start moves straight on.
    engine::GameObject::Create("Consent")->AddComponent<SceneForward>()->next = LoadingScene;
}

void BuildLoading(engine::Scene& scene) {
    // The loading screen comes later; the scene already carries the localisation manager.
    auto* forward = engine::GameObject::Create("Loading")->AddComponent<SceneForward>();
    forward->next = MenuScene;
    forward->delaySec = 1.0f;
    AddLocalization(scene); // kept for the whole run: downloads the sheet at start
}

void BuildMenu(engine::Scene&) {
    // A stand-in menu until the real one is built: a title, the language choice and Start.
    using namespace engine;
    Canvas* canvas = UiBuilder::MakeCanvas("MenuCanvas");
    Transform* root = canvas->transform();
    UiBuilder::MakePanel("Background", root, RectSpec::Stretch(), Color(0.16f, 0.42f, 0.36f, 1.0f));
    UiBuilder::MakeText("Title", root, RectSpec::Centered({1200, 160}, {0, 260}), "SUPERMARKET", 96);
    Button* start = UiBuilder::MakeButton("StartButton", root, RectSpec::Centered({420, 120}, {0, 0}), "Start",
                                          Color(0.98f, 0.78f, 0.25f, 1.0f));
    if (Text* label = start->gameObject()->GetComponentInChildren<Text>()) Localized(label);
    auto* starter = start->gameObject()->AddComponent<StartStore>();
    start->onClick.AddPersistentListener(starter, &StartStore::Press);

    UiBuilder::MakeText("LanguageLabel", root, RectSpec::Centered({600, 60}, {0, -150}), "Select Language", 40);
    Dropdown* language = UiBuilder::MakeDropdown("LanguageDropdown", root, RectSpec::Centered({420, 90}, {0, -230}),
                                                 {"English", "Arabic", "Portuguese"});
    if (Text* label = root->Find("LanguageLabel")->gameObject()->GetComponent<Text>()) Localized(label);
    auto* handler = language->gameObject()->AddComponent<DropdownHandler>();
    language->onValueChanged.AddPersistentListener(handler, &DropdownHandler::OnDropdownValueChanged);
}

} // namespace

void RegisterScenes() {
    engine::SceneManager::Register(ConsentScene, "Consent", BuildConsent);
    engine::SceneManager::Register(LoadingScene, "Loading", BuildLoading);
    engine::SceneManager::Register(MenuScene, "Menu", BuildMenu);
    engine::SceneManager::Register(StoreScene, "Store", [](engine::Scene& scene) {
        BuildStoreScene(scene);
        LocalizeSceneTexts(scene);
    });
}

} // namespace game
