#include "game/scenes/SceneTexts.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/localisation/CurrentLanguage.hpp"
#include "game/localisation/Localization.hpp"
#include "game/localisation/LocalizeText.hpp"
#include "game/localisation/ScreenDirection.hpp"
#include "game/scenes/StoreScene.hpp"

#include <optional>

namespace game {

namespace {

/// The manager once it has parsed a sheet, else null.
Localization* ParsedManager() {
    Localization* manager = Localization::Instance();
    return manager != nullptr && manager->sheetParsed() ? manager : nullptr;
}

/// Adds a LocalizeText keyed by the label's text when that text is a key of the parsed sheet.
void MarkIfKey(engine::Text& label, const TermData::Terms& terms) {
    // The text must still be the English one here, because it is stored as the key. A label that
    // already has a LocalizeText is left alone, so it does not get a second.
    if (label.GetComponent<LocalizeText>() || terms.FindTerm(label.text) == nullptr) return;
    auto* localize = label.gameObject()->AddComponent<LocalizeText>();
    localize->myData.myText = &label;
    localize->myData.myTextString = label.text;
}

template <class T>
std::vector<T*> AllInScene(engine::Scene& scene) {
    std::vector<T*> found;
    for (engine::GameObject* root : scene.GetRootGameObjects()) {
        if (root->IsDestroyed()) continue;
        for (T* item : root->GetComponentsInChildren<T>(true)) found.push_back(item);
    }
    return found;
}

std::vector<engine::Sprite*> Pictures(engine::Scene& scene) {
    std::vector<engine::Sprite*> pictures;
    for (StoreAssets* assets : AllInScene<StoreAssets>(scene))
        for (engine::Sprite* sprite : assets->Sprites()) pictures.push_back(sprite);
    return pictures;
}

/// `key` in the saved language (Arabic shaped for display), or null when it is no key or its
/// cell is empty.
std::optional<std::string> Translated(const TermData::Terms& terms, const std::string& key) {
    const TranslationRow* row = terms.FindTerm(key);
    const auto index = static_cast<std::size_t>(SavedLanguage());
    // The language number is the cell's index in the row. A row too short for it, or a missing or
    // empty cell, gives null and the caller keeps the text it had: with two cells, index 2 is
    // refused.
    if (row == nullptr || index >= row->size() || !(*row)[index] || (*row)[index]->empty()) return std::nullopt;
    if (SavedLanguage() == CurrentLanguage::Arabic) return engine::ArabicShaper::Shape(*(*row)[index]);
    return *(*row)[index];
}

void TranslateOnce(const TermData::Terms& terms, engine::WorldText& text) {
    // Replaces the key with its translation, so a later language change no longer finds the key
    // here.
    if (auto translated = Translated(terms, text.text)) text.text = *translated;
}

void TranslateOnce(const TermData::Terms& terms, engine::Sprite& sprite) {
    if (auto translated = Translated(terms, sprite.label)) sprite.label = *translated;
}

} // namespace

void LocalizeSceneTexts(engine::Scene& scene) {
    // The screen reads the saved language's way from its first frame, with or without a sheet.
    const bool mirrored = ReadsRightToLeft(SavedLanguage());
    for (engine::Canvas* canvas : AllInScene<engine::Canvas>(scene)) canvas->rightToLeft = mirrored;
    const std::vector<engine::Text*> labels = AllInScene<engine::Text>(scene);
    const std::vector<engine::WorldText*> worldTexts = AllInScene<engine::WorldText>(scene);
    const std::vector<engine::Sprite*> pictures = Pictures(scene);
    if (Localization* manager = ParsedManager()) {
        for (engine::Text* label : labels) MarkIfKey(*label, manager->terms);
        for (engine::WorldText* text : worldTexts) TranslateOnce(manager->terms, *text);
        for (engine::Sprite* sprite : pictures) TranslateOnce(manager->terms, *sprite);
        return;
    }
    auto* later = engine::GameObject::Create("SceneTexts")->AddComponent<SceneTexts>();
    for (engine::Text* label : labels) later->builtTexts.emplace_back(label, label->text);
    for (engine::WorldText* text : worldTexts) later->builtWorldTexts.emplace_back(text, text->text);
    for (engine::Sprite* sprite : pictures) later->sprites.emplace_back(sprite);
}

void SceneTexts::Start() { StartAsync(MarkWhenParsed()); }

engine::Task SceneTexts::MarkWhenParsed() {
    // Until a sheet is parsed this keeps waiting, and the texts stay as they were built.
    co_await engine::WaitUntil{[] { return ParsedManager() != nullptr; }};
    Localization* manager = ParsedManager();
    for (const auto& [label, builtText] : builtTexts) {
        // A label that code has rewritten since is no longer the scene's text to translate.
        if (engine::Text* found = label.get(); found != nullptr && found->text == builtText)
            MarkIfKey(*found, manager->terms);
    }
    builtTexts.clear();
    // Objects may have been destroyed during the wait, so each reference is checked for null
    // before its text is compared.
    for (const auto& [text, builtText] : builtWorldTexts)
        if (engine::WorldText* found = text.get(); found != nullptr && found->text == builtText)
            TranslateOnce(manager->terms, *found);
    builtWorldTexts.clear();
    // Pictures have no stored text to compare with: whatever label they carry now is looked up.
    for (const auto& sprite : sprites)
        if (engine::Sprite* found = sprite.get()) TranslateOnce(manager->terms, *found);
    sprites.clear();
    // The LocalizeText components above were added only now, so the manager has to attach them
    // before it shows the saved language.
    manager->AssignTranslations();
    manager->LocalizeAll(SavedLanguage());
}

} // namespace game
