#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/GameObject.hpp"
#include "game/localisation/CurrentLanguage.hpp"
#include "game/localisation/ImageLocalisation.hpp"
#include "game/localisation/LocalizeText.hpp"
#include "game/localisation/TermData.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace game {

/// The localisation manager: downloads and parses the translation sheet once per run, attaches
/// its rows to the localised texts of the loaded scenes and shows the chosen language. The first
/// one created survives scene changes; any later one destroys its own object.
class Localization : public engine::Component {
public:
    /// One sheet row: `list` element 0 is the key, then one cell per language column.
    struct LOfString {
        std::shared_ptr<TranslationRow> list = std::make_shared<TranslationRow>();
    };
    using MultiDelegate = engine::Event<>;
    using OnProcessed = std::function<void(std::optional<std::string> errorMessage)>;

    std::vector<engine::Ref<LocalizeText>> localizeTexts; ///< set in the scene; handled besides those found
    MultiDelegate multiDelegate;                          ///< called after every LocalizeAll
    CurrentLanguage currentLanguage = CurrentLanguage::English;
    TermData::Terms terms;
    std::vector<std::string> languages; ///< header cells of the sheet, in order
    std::vector<LOfString> s;           ///< one row per key, appended once per run
    std::vector<engine::Ref<LocalizeText>> localizes1;
    std::vector<engine::Ref<LocalizeText>> localizes;
    std::vector<engine::Ref<ImageLocalisation>> imageLocalisations;
    FIELDS(localizeTexts, multiDelegate, currentLanguage)

    /// The surviving manager, or null when none exists.
    static Localization* Instance() { return instance_.get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// Starts the sheet download; AfterDownload receives its result.
    void Load();
    /// Takes the downloaded (or stored) CSV body and starts parsing it.
    void AfterDownload(std::optional<std::string> data);
    /// The parsing routine: three frames, then the rows, with a pause after every 16.
    engine::Task ProcessData(std::string data, OnProcessed onCompleted);
    /// Files one parsed row: the header (row 0) or a term.
    void ProcessLineFromCSV(const std::vector<std::string>& currLineElements, int currLineIndex);
    /// Builds `s` from the term table, then attaches and shows the translations.
    void AfterProcessData(std::optional<std::string> errorMessage);

    /// Attaches sheet rows to the texts of the loaded scenes and to `localizeTexts`.
    void AssignTranslations();
    /// Shows every localised text and picture of the loaded scenes in `language`.
    void LocalizeAll(CurrentLanguage language);
    /// True once a sheet has been parsed and its rows are in `s` (once per run).
    bool sheetParsed() const { return sheetParsed_; }
    /// Handler of the active-scene-changed event.
    void ChangedActiveScene(const engine::SceneInfo& current, const engine::SceneInfo& next);

private:
    /// The row of `s` whose element 0 is `key`, or null.
    std::shared_ptr<TranslationRow> FindRow(const std::string& key) const;
    void Attach(LocalizeText& text) const;
    void Localize(LocalizeText* text, CurrentLanguage language);

    static inline engine::Ref<Localization> instance_;
    std::unordered_map<std::string, std::size_t> rowIndex_; ///< key -> first row of `s` with it
    int sceneListener_ = 0;
    bool sheetParsed_ = false;
};

} // namespace game
