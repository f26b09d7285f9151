#include "game/localisation/Localization.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "game/core/MyExtensions.hpp"
#include "game/localisation/CSVDownloader.hpp"
#include "game/localisation/ImageLocalisation.hpp"
#include "game/localisation/LocalizeText.hpp"
#include "game/localisation/ScreenDirection.hpp"
#include "game/localisation/SheetParser.hpp"

#include <algorithm>
#include <utility>

namespace game {
namespace {

using engine::Log;

template <class T>
std::vector<engine::Ref<T>> FindAll() {
    std::vector<engine::Ref<T>> refs;
    for (T* found : MyExtensions::FindAllTypes<T>()) refs.emplace_back(found);
    return refs;
}

} // namespace

void Localization::Awake() {
    // The first manager stays the only instance; a later one removes its whole object before it is
    // made persistent.
    if (Localization* existing = instance_.get(); existing != nullptr && existing != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::DontDestroyOnLoad(gameObject());
}

void Localization::Start() {
    Load();
    engine::Ref<Localization> self(this);
    sceneListener_ = engine::SceneManager::activeSceneChanged().AddListener(
        [self](engine::SceneInfo current, engine::SceneInfo next) {
            if (Localization* manager = self.get()) manager->ChangedActiveScene(current, next);
        });
}

void Localization::OnDestroy() {
    // 0 means that no listener was registered, as when Start never ran.
    if (sceneListener_ != 0 && engine::Engine::Current() != nullptr)
        engine::SceneManager::activeSceneChanged().RemoveListener(sceneListener_);
    sceneListener_ = 0;
}

void Localization::Load() {
    // If the manager is gone when the download ends, the Ref reads null and the data is dropped.
    engine::Ref<Localization> self(this);
    CSVDownloader::DownloadData(
        [self](std::optional<std::string> data) {
            if (Localization* manager = self.get()) manager->AfterDownload(std::move(data));
        },
        this);
}

void Localization::AfterDownload(std::optional<std::string> data) {
    if (!data) {
        Log::Error("Was not able to download data or retrieve stale data.");
        return;
    }
    currentLanguage = SavedLanguage();
    // An async routine: parsing goes on if the manager's object is switched off meanwhile.
    StartAsync(ProcessData(std::move(*data), [this](std::optional<std::string> error) {
        AfterProcessData(std::move(error));
    }));
}

// Takes the text by value, so that the coroutine owns it while suspended. ReadRows returns true
// while rows remain, and a wait of one frame after each batch spreads the parsing.
engine::Task Localization::ProcessData(std::string data, OnProcessed onCompleted) {
    for (int frame = 0; frame < 3; ++frame) co_await engine::EndOfFrame{};

    terms = TermData::Terms{};
    SheetParser parser(std::move(data));
    const SheetParser::RowHandler fileRow = [this](const std::vector<std::string>& cells, int lineIndex) {
        ProcessLineFromCSV(cells, lineIndex);
    };
    while (parser.ReadRows(fileRow)) co_await engine::EndOfFrame{};

    if (onCompleted) onCompleted(std::nullopt);
}

void Localization::ProcessLineFromCSV(const std::vector<std::string>& currLineElements, int currLineIndex) {
    // The header must come first: its cell count fixes the width of every later row.
    if (currLineIndex == 0) {
        languages.clear();
        for (const std::string& cell : currLineElements) {
            if (!terms.languageIndicies.try_emplace(cell, 0).second)
                Log::Warning("The translation sheet's header repeats the column \"" + cell +
                             "\"; it is entered once and its cells are still read.");
            languages.push_back(cell);
        }
        return;
    }
    if (currLineElements.size() < 2) {
        Log::Error("Database line did not fall into one of the expected categories.");
        return;
    }
    if (currLineElements.size() > languages.size())
        Log::Warning("Row " + std::to_string(currLineIndex) + " of the translation sheet (\"" + currLineElements[0] +
                     "\") has " + std::to_string(currLineElements.size()) + " cells but the header has " +
                     std::to_string(languages.size()) + "; the extra cells are ignored.");
    // Cells start without a value. Under a header of 3 columns, a row of 2 cells leaves column 2
    // valueless, which is not the same as a present but empty cell: Localize refuses a valueless
    // Arabic cell.
    TranslationRow row(languages.size());
    const std::size_t kept = std::min(row.size(), currLineElements.size());
    for (std::size_t i = 0; i < kept; ++i) row[i] = currLineElements[i];
    terms.SetTerm(currLineElements[0], std::move(row));
}

void Localization::AfterProcessData(std::optional<std::string> errorMessage) {
    if (errorMessage) {
        Log::Error("Was not able to process data: " + *errorMessage);
        return;
    }
    // Each row goes into a shared list in s, and rowIndex_ maps its key to the position there.
    for (const auto& [key, slots] : terms.termTranslations) {
        LOfString entry;
        *entry.list = slots;
        rowIndex_.try_emplace(key, s.size());
        s.push_back(std::move(entry));
    }
    sheetParsed_ = true;
    // Rows must be attached before LocalizeAll, which only reads what the texts already hold.
    AssignTranslations();
    // The player may have picked a language while the sheet was parsed: show the one saved now.
    currentLanguage = SavedLanguage();
    LocalizeAll(currentLanguage);
}

// Returns null for an unknown key, else a pointer that shares the row in s instead of copying it.
std::shared_ptr<TranslationRow> Localization::FindRow(const std::string& key) const {
    auto it = rowIndex_.find(key);
    return it == rowIndex_.end() ? nullptr : s[it->second].list;
}

// Localize overwrites myTextString with the displayed text, so a later lookup may miss; the row
// attached earlier is then kept.
void Localization::Attach(LocalizeText& text) const {
    if (auto row = FindRow(text.myData.myTextString)) text.myData.myTranslations = std::move(row);
}

void Localization::AssignTranslations() {
    localizes1 = FindAll<LocalizeText>();
    for (const auto& text : localizes1)
        if (LocalizeText* found = text.get()) Attach(*found);
    for (const auto& text : localizeTexts)
        if (LocalizeText* listed = text.get()) Attach(*listed);
}

// Picks the cell by language number: Portuguese (2) reads row[2]. The text comes from the row, not
// from the label, so repeated calls give the same result and Arabic is not shaped twice.
void Localization::Localize(LocalizeText* text, CurrentLanguage language) {
    // Every way this can fail leaves the label as it was and says why in two lines.
    auto fail = [&](const std::string& objectName, const std::string& why) {
        Log::Error(objectName);
        Log::Error(why);
    };
    if (text == nullptr) return fail("(a destroyed text)", "A text listed on the localisation manager no longer exists.");
    LocalizeText::Data& data = text->myData;
    const int index = static_cast<int>(language);
    if (!data.myTranslations || data.myTranslations->empty())
        return fail(text->name(), "No translation row is attached for \"" + data.myTextString + "\".");
    const TranslationRow& row = *data.myTranslations;
    if (index < 0 || index >= static_cast<int>(row.size()))
        return fail(text->name(), "The translation row of \"" + row[0].value_or("") + "\" has no cell " +
                                      std::to_string(index) + " (" + ToString(language) + ").");
    engine::Text* label = data.myText.get();
    if (label == nullptr) return fail(text->name(), "The localised text has no label to write into.");
    const std::optional<std::string>& cell = row[static_cast<std::size_t>(index)];
    if (language == CurrentLanguage::Arabic) {
        if (!cell) return fail(text->name(), "The Arabic cell of \"" + row[0].value_or("") + "\" holds no text.");
        data.myTextString = engine::ArabicShaper::Shape(*cell);
    } else {
        // A valueless cell blanks the label here, while Arabic reports it and keeps the old text.
        data.myTextString = cell.value_or(std::string());
    }
    label->text = data.myTextString;
}

void Localization::LocalizeAll(CurrentLanguage language) {
    Log::Error("language = " + ToString(language));
    ApplyScreenDirection(language);
    localizes = FindAll<LocalizeText>();
    imageLocalisations = FindAll<ImageLocalisation>();
    for (const auto& picture : imageLocalisations)
        if (ImageLocalisation* found = picture.get()) found->SetImage();
    // Copies: a listener or a label change may not alter the lists while they are walked.
    const auto listed = localizeTexts;
    for (const auto& text : listed) Localize(text.get(), language);
    const auto found = localizes;
    for (const auto& text : found)
        if (text) Localize(text.get(), language);
    multiDelegate.Invoke();
}

// Texts of a new scene have no row from here yet, so attaching precedes localising. Until the
// sheet is parsed, rowIndex_ is empty and nothing is attached.
void Localization::ChangedActiveScene(const engine::SceneInfo&, const engine::SceneInfo&) {
    AssignTranslations();
    currentLanguage = SavedLanguage();
    LocalizeAll(currentLanguage);
}

} // namespace game
