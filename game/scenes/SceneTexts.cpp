#include "game/scenes/SceneTexts.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/ui/Text.hpp"
#include "game/localisation/CurrentLanguage.hpp"
#include "game/localisation/Localization.hpp"
#include "game/localisation/LocalizeText.hpp"

namespace game {

namespace {

/// The manager once it has parsed a sheet, else null.
Localization* ParsedManager() {
    Localization* manager = Localization::Instance();
    return manager != nullptr && manager->sheetParsed() ? manager : nullptr;
}

/// Adds a LocalizeText keyed by the label's text when that text is a key of the parsed sheet.
void MarkIfKey(engine::Text& label, const TermData::Terms& terms) {
    if (label.GetComponent<LocalizeText>() || terms.FindTerm(label.text) == nullptr) return;
    auto* localize = label.gameObject()->AddComponent<LocalizeText>();
    localize->myData.myText = &label;
    localize->myData.myTextString = label.text;
}

std::vector<engine::Text*> Labels(engine::Scene& scene) {
    std::vector<engine::Text*> labels;
    for (engine::GameObject* root : scene.GetRootGameObjects()) {
        if (root->IsDestroyed()) continue;
        for (engine::Text* label : root->GetComponentsInChildren<engine::Text>(true)) labels.push_back(label);
    }
    return labels;
}

} // namespace

void LocalizeSceneTexts(engine::Scene& scene) {
    const std::vector<engine::Text*> labels = Labels(scene);
    if (Localization* manager = ParsedManager()) {
        for (engine::Text* label : labels) MarkIfKey(*label, manager->terms);
        return;
    }
    auto* later = engine::GameObject::Create("SceneTexts")->AddComponent<SceneTexts>();
    for (engine::Text* label : labels) later->builtTexts.emplace_back(label, label->text);
}

void SceneTexts::Start() { StartAsync(MarkWhenParsed()); }

engine::Task SceneTexts::MarkWhenParsed() {
    co_await engine::WaitUntil{[] { return ParsedManager() != nullptr; }};
    Localization* manager = ParsedManager();
    for (const auto& [label, builtText] : builtTexts) {
        // A label that code has rewritten since is no longer the scene's text to translate.
        if (engine::Text* found = label.get(); found != nullptr && found->text == builtText)
            MarkIfKey(*found, manager->terms);
    }
    builtTexts.clear();
    manager->AssignTranslations();
    manager->LocalizeAll(SavedLanguage());
}

} // namespace game
