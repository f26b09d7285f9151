/*
 * Follows the sheet from download to labels. The manager takes CSV text, either from its own
 * download or from a test calling AfterDownload, and reads it over several frames into
 * `languages`, `terms` and `s`. It then attaches rows to the LocalizeText components, and
 * LocalizeAll writes the chosen column into their labels. The sheet address comes from environment
 * variables, which must be set before the manager starts downloading. Results can be read only
 * after enough frames have run.
 */
#include "game/localisation/Localization.hpp"

#include "LocalisationTestSupport.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/SharedPref.hpp"
#include "game/localisation/AddLocalization.hpp"
#include "game/localisation/LocalizeText.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using engine::GameObject;
using engine::LogLevel;
using engine::Prefs;
using game::CurrentLanguage;
using game::Localization;
using game::LocalizeText;

namespace {

namespace fs = std::filesystem;

// Five letters in ten UTF-8 bytes, in reading order and unshaped. Labels show the shaped form, so
// tests pass this through ArabicShaper::Shape before comparing.
const std::string kArabicHello = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"; // مرحبا

/// Points the sheet address at a folder of this test's own, holding `sheet` (or nothing).
class SheetFolder {
public:
    // A null `sheet` creates no folder at all, so a download from Host() finds nothing and fails.
    explicit SheetFolder(const std::string* sheet) {
        // The process id separates test runs going on side by side, and the counter separates
        // folders within one process.
        folder_ = fs::temp_directory_path() /
                  ("l10n-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        // Process ids are reused, so a folder left by an earlier run that ended abruptly could
        // have the same name.
        fs::remove_all(folder_);
        if (sheet) {
            // The path mirrors the address under the host, with "local" in the place of the
            // document id; the tests set SUPERMARKET_SHEET_DOC_ID to the same word.
            fs::create_directories(folder_ / "spreadsheets/d/local");
            // The unnamed stream closes at the end of this statement, so the file is complete
            // before anything reads it. Binary mode keeps the line ends as written.
            std::ofstream(folder_ / "spreadsheets/d/local/export", std::ios::binary) << *sheet;
        }
    }
    ~SheetFolder() { fs::remove_all(folder_); }
    std::string Host() const { return "file://" + folder_.generic_string(); }

private:
    static inline int counter_ = 0;
    fs::path folder_;
};

// Leaves the engine without a manager, so a test can choose between an idle one fed by hand and
// one that downloads for itself.
struct LocalizationFixture : l10ntest::EngineFixture {
    /// A label with a LocalizeText whose key is `key`.
    static LocalizeText* MakeText(const std::string& objectName, const std::string& key) {
        GameObject* object = GameObject::Create(objectName);
        auto* label = object->AddComponent<engine::Text>();
        label->text = key;
        auto* localized = object->AddComponent<LocalizeText>();
        localized->myData.myText = label;
        // The key is what the manager looks up in the sheet; the label starts with the same text,
        // so an untranslated label shows its key.
        localized->myData.myTextString = key;
        return localized;
    }
    static std::string LabelOf(LocalizeText* text) { return text->myData.myText->text; }

    /// A manager whose own download finds nothing, so the test feeds it sheets itself.
    Localization* IdleManager() {
        // The folder and both variables last only until this function returns. That is enough,
        // because the wait below ends only when the download has failed and the address is no
        // longer needed.
        SheetFolder empty(nullptr);
        l10ntest::ScopedEnv host("SUPERMARKET_SHEET_HOST", empty.Host());
        l10ntest::ScopedEnv doc("SUPERMARKET_SHEET_DOC_ID", "local");
        GameObject::Create("Localization")->AddComponent<Localization>();
        // An EXPECT, because a failing ASSERT returns without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(RunUntilReal([&] { return log.Contains("Was not able to download data or retrieve stale data."); }));
        return Localization::Instance();
    }
    /// Feeds `body` to the manager and runs frames until it has shown the result.
    void Parse(Localization* manager, const std::string& body) {
        // Counts the lines that begin with "language = ", which LocalizeAll logs. rfind with
        // position 0 can match only at the start, so it acts as a prefix test.
        auto shown = [&] {
            std::size_t n = 0;
            for (const auto& line : log.lines()) n += line.text.rfind("language = ", 0) == 0;
            return n;
        };
        // The log may already hold such lines from earlier calls, so the loop waits for the count
        // to grow, not merely for a line to exist.
        const std::size_t before = shown();
        manager->AfterDownload(body);
        // The limit of 1000 frames ends the wait when nothing is ever shown; the test then fails
        // on its own checks instead of hanging.
        for (int i = 0; i < 1000 && shown() == before; ++i) engine.Frame();
    }
};

// Besides plain rows it holds a row one cell short, a second "Start" row, an empty line and a row
// with two cells too many. It uses kArabicHello, so it must be defined after it.
const std::string kSheet = "English,Arabic,Portuguese\n"
                           "Start,\xD8\xA7\xD8\xA8\xD8\xAF\xD8\xA3,Iniciar\n"
                           "Hello," + kArabicHello + ",Ola\n"
                           "Short,\xD9\x82\xD8\xB5\xD9\x8A\xD8\xB1\n"
                           "Start,\xD8\xA7\xD8\xA8\xD8\xAF\xD8\xA3 2,Iniciar 2\n"
                           "\n"
                           "Extra,a,p,x,y\n";

TEST_F(LocalizationFixture, FilesHeaderAndTermsWithTheirSlots) {
    Localization* manager = IdleManager();
    ASSERT_NE(manager, nullptr);
    log.Clear();
    Parse(manager, kSheet);

    EXPECT_EQ(manager->languages, (std::vector<std::string>{"English", "Arabic", "Portuguese"}));
    EXPECT_EQ(manager->terms.languageIndicies.size(), 3u);
    const game::TranslationRow* hello = manager->terms.FindTerm("Hello");
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(*hello, (game::TranslationRow{"Hello", kArabicHello, "Ola"}));
    // A later row with the same key replaces the earlier one.
    EXPECT_EQ(manager->terms.FindTerm("Start")->at(2), "Iniciar 2");
    // A short row leaves its missing slots without text, which is not an empty text.
    const game::TranslationRow* shortRow = manager->terms.FindTerm("Short");
    ASSERT_EQ(shortRow->size(), 3u);
    EXPECT_FALSE(shortRow->at(2).has_value());
    // A row with more cells than the header keeps only the header's columns.
    EXPECT_EQ(*manager->terms.FindTerm("Extra"), (game::TranslationRow{"Extra", "a", "p"}));
    EXPECT_TRUE(log.ContainsFragment("has 5 cells but the header has 3", LogLevel::Warning));
    // The empty line is reported and skipped; every distinct key becomes one row of `s`.
    EXPECT_EQ(log.Count("Database line did not fall into one of the expected categories."), 1u);
    // Six data lines, less the empty one and the repeated "Start", leave four keys. "Start" keeps
    // its first place, 0, although its texts come from the later row.
    ASSERT_EQ(manager->s.size(), 4u);
    EXPECT_EQ(manager->s[0].list->at(0), "Start");
    EXPECT_EQ(manager->s[0].list->at(1), "\xD8\xA7\xD8\xA8\xD8\xAF\xD8\xA3 2");
}

// The two counts differ on purpose: `languages` keeps the three header cells as read, while the
// index map can hold "Arabic" only once. Rows follow the header cells, so "a2" keeps its slot.
TEST_F(LocalizationFixture, HeaderThatRepeatsACellIsReadWithoutCrashing) {
    Localization* manager = IdleManager();
    log.Clear();
    Parse(manager, "English,Arabic,Arabic\nHi,a1,a2\n");
    EXPECT_EQ(manager->languages.size(), 3u);
    EXPECT_EQ(manager->terms.languageIndicies.size(), 2u);
    EXPECT_EQ(*manager->terms.FindTerm("Hi"), (game::TranslationRow{"Hi", "a1", "a2"}));
    EXPECT_TRUE(log.ContainsFragment("repeats the column \"Arabic\"", LogLevel::Warning));
}

TEST_F(LocalizationFixture, WaitsThreeFramesThenReadsSixteenRowsPerFrame) {
    Localization* manager = IdleManager();
    std::string body = "English,Arabic,Portuguese\n";
    // With the header this makes 33 lines, one more than two full batches of 16, so a third
    // reading frame is needed for "k31".
    for (int i = 0; i < 32; ++i) body += "k" + std::to_string(i) + ",a,p\n";
    manager->AfterDownload(body);
    std::vector<std::size_t> termsAfterFrame;
    for (int frame = 0; frame < 6; ++frame) {
        engine.Frame();
        termsAfterFrame.push_back(manager->terms.termTranslations.size());
    }
    // Header + 15 terms in the first reading frame, 16 in the next, the last one after a pause.
    EXPECT_EQ(termsAfterFrame, (std::vector<std::size_t>{0, 0, 15, 31, 32, 32}));
    EXPECT_EQ(manager->s.size(), 32u);
}

TEST_F(LocalizationFixture, ShowsEachLanguageAndComesBackToEnglish) {
    Localization* manager = IdleManager();
    LocalizeText* start = MakeText("StartLabel", "Start");
    LocalizeText* hello = MakeText("HelloLabel", "Hello");
    Parse(manager, kSheet);
    EXPECT_EQ(LabelOf(start), "Start");

    manager->LocalizeAll(CurrentLanguage::Portuguese);
    EXPECT_EQ(LabelOf(start), "Iniciar 2");
    EXPECT_EQ(LabelOf(hello), "Ola");
    // The key field is overwritten with the shown text, so from here on it can no longer be used
    // to find the row.
    EXPECT_EQ(hello->myData.myTextString, "Ola");

    manager->LocalizeAll(CurrentLanguage::Arabic);
    EXPECT_EQ(LabelOf(hello), engine::ArabicShaper::Shape(kArabicHello));
    // Makes sure that shaping changes this word; otherwise the check above would also pass for a
    // label left unshaped.
    EXPECT_NE(LabelOf(hello), kArabicHello);

    // The key no longer matches the label's text, but the row stays attached.
    manager->AssignTranslations();
    manager->LocalizeAll(CurrentLanguage::English);
    EXPECT_EQ(LabelOf(hello), "Hello");
    EXPECT_EQ(LabelOf(start), "Start");
}

TEST_F(LocalizationFixture, TextsWithTheSameKeyShareOneRow) {
    Localization* manager = IdleManager();
    LocalizeText* a = MakeText("A", "Hello");
    LocalizeText* b = MakeText("B", "Hello");
    Parse(manager, kSheet);
    // Two texts without a row would both hold null and compare equal, so this has to be ruled out
    // first.
    ASSERT_NE(a->myData.myTranslations, nullptr);
    EXPECT_EQ(a->myData.myTranslations, b->myData.myTranslations);
    // "Hello" is the second key of the sheet, hence index 1. The pointers are compared, so a copy
    // with equal contents would fail.
    EXPECT_EQ(a->myData.myTranslations, manager->s[1].list);
}

TEST_F(LocalizationFixture, AFailingTextNeverStopsTheOthers) {
    // Sets up a key the sheet lacks, a row without Portuguese, a text without a label and a
    // destroyed component. "HelloLabel" is created after the first three, so it shows that the
    // walk goes on past them.
    Localization* manager = IdleManager();
    LocalizeText* unknown = MakeText("Unknown", "Not in the sheet");
    LocalizeText* shortRow = MakeText("ShortLabel", "Short");
    LocalizeText* noLabel = MakeText("NoLabel", "Hello");
    noLabel->myData.myText = nullptr;
    LocalizeText* hello = MakeText("HelloLabel", "Hello");
    GameObject* gone = GameObject::Create("Gone");
    // Added to the list by hand, so that an entry whose object is destroyed is there before the
    // rows are attached.
    manager->localizeTexts.push_back(gone->AddComponent<LocalizeText>());
    engine::Destroy(gone);
    Parse(manager, kSheet);
    log.Clear();

    manager->LocalizeAll(CurrentLanguage::Portuguese);
    EXPECT_EQ(LabelOf(hello), "Ola");
    EXPECT_EQ(LabelOf(unknown), "Not in the sheet");
    EXPECT_TRUE(log.Contains("Unknown"));
    // A Portuguese slot without text empties the label.
    EXPECT_EQ(LabelOf(shortRow), "");
    EXPECT_TRUE(log.Contains("NoLabel"));

    log.Clear();
    manager->LocalizeAll(CurrentLanguage::Arabic);
    // The label was emptied by the Portuguese step, but the row is still attached and its Arabic
    // cell brings the text back.
    EXPECT_EQ(LabelOf(shortRow), engine::ArabicShaper::Shape("\xD9\x82\xD8\xB5\xD9\x8A\xD8\xB1"));
    EXPECT_EQ(LabelOf(hello), engine::ArabicShaper::Shape(kArabicHello));
    EXPECT_TRUE(log.Contains("Unknown"));

    // A language without a column fails for every text, one by one, with two lines each.
    log.Clear();
    // The sheet has no French column. Unlike a missing cell, which empties the label, a missing
    // column leaves the last shown text, here the Arabic one.
    manager->LocalizeAll(CurrentLanguage::French);
    EXPECT_TRUE(log.Contains("language = French"));
    EXPECT_TRUE(log.Contains("HelloLabel"));
    EXPECT_EQ(LabelOf(hello), engine::ArabicShaper::Shape(kArabicHello));
}

TEST_F(LocalizationFixture, BeforeTheSheetIsParsedTextsKeepTheirSceneText) {
    Localization* manager = IdleManager();
    LocalizeText* hello = MakeText("HelloLabel", "Hello");
    log.Clear();
    manager->LocalizeAll(CurrentLanguage::Arabic);
    EXPECT_EQ(LabelOf(hello), "Hello");
    // With no row attached the text counts as failed and its object is named in the log, while the
    // label is left alone.
    EXPECT_TRUE(log.Contains("HelloLabel"));
    EXPECT_EQ(manager->s.size(), 0u);
}

TEST_F(LocalizationFixture, AnEmptyBodyIsStillParsedAndShown) {
    // Only a missing body stops the pipeline; an empty one parses to nothing and is shown.
    Localization* manager = IdleManager();
    LocalizeText* hello = MakeText("HelloLabel", "Hello");
    log.Clear();
    Parse(manager, "");
    EXPECT_FALSE(log.Contains("Was not able to download data or retrieve stale data."));
    EXPECT_TRUE(log.Contains("language = English"));
    EXPECT_TRUE(manager->s.empty());
    EXPECT_EQ(LabelOf(hello), "Hello");
}

TEST_F(LocalizationFixture, ListenersRunAfterEveryLocalizeAll) {
    Localization* manager = IdleManager();
    int calls = 0;
    manager->multiDelegate.AddListener([&] { ++calls; });
    manager->LocalizeAll(CurrentLanguage::English);
    manager->LocalizeAll(CurrentLanguage::Arabic);
    // No sheet has been parsed here, so the listeners run once per call whether or not there was
    // anything to translate.
    EXPECT_EQ(calls, 2);
}

// Members are set up in the order they are declared: `folder` reads `sheet`, and `host` reads
// `folder`. Changing that order would use a member before it exists. The variables last for the
// whole test, as the manager starts only when scene 1 is loaded.
struct LocalizationScenes : LocalizationFixture {
    LocalizationScenes() : folder(&sheet), host("SUPERMARKET_SHEET_HOST", folder.Host()), doc("SUPERMARKET_SHEET_DOC_ID", "local") {
        engine::SceneManager::Register(1, "Loading", [](engine::Scene& scene) {
            game::AddLocalization(scene);
            MakeText("LoadingLabel", "Hello");
        });
        // This scene brings no manager of its own, so its label can be translated only by one that
        // survived from scene 1.
        engine::SceneManager::Register(2, "Menu", [](engine::Scene&) { MakeText("MenuLabel", "Start"); });
    }
    // A downloaded sheet carries its version before the "=", which is logged as "...Downloaded
    // version: 7". Text passed straight to AfterDownload has no such prefix.
    std::string sheet = "7=" + kSheet;
    SheetFolder folder;
    l10ntest::ScopedEnv host;
    l10ntest::ScopedEnv doc;
};

TEST_F(LocalizationScenes, ManagerSurvivesLoadsAndLocalizesEachNewScene) {
    Prefs::SetInt(game::SharedPref::myLanguage, 2);
    engine::SceneManager::LoadScene(1);
    ASSERT_TRUE(RunUntilReal([&] { return Localization::Instance() && !Localization::Instance()->s.empty(); }));
    Frames(1);
    auto* loadingLabel = GameObject::Find("LoadingLabel")->GetComponent<LocalizeText>();
    EXPECT_EQ(LabelOf(loadingLabel), "Ola");
    Localization* manager = Localization::Instance();
    EXPECT_EQ(manager->currentLanguage, CurrentLanguage::Portuguese);

    engine::SceneManager::LoadScene(2);
    Frames(2);
    EXPECT_EQ(Localization::Instance(), manager);
    auto* menuLabel = GameObject::Find("MenuLabel")->GetComponent<LocalizeText>();
    EXPECT_EQ(LabelOf(menuLabel), "Iniciar 2");

    // Loading the scene again brings a second manager, which removes itself; no second download.
    log.Clear();
    engine::SceneManager::LoadScene(1);
    Frames(5);
    EXPECT_EQ(Localization::Instance(), manager);
    EXPECT_FALSE(log.Contains("Starting Download..."));
    int managers = 0;
    // Adds 1 for each root object that holds a manager, so a second one that had not removed
    // itself would make the sum 2.
    engine.ForEachRoot([&](GameObject* root) { managers += root->GetComponent<Localization>() != nullptr; });
    EXPECT_EQ(managers, 1);
    // Loading the scene made a new label with the text "Hello", so "Ola" shows that the surviving
    // manager has attached a row to it.
    EXPECT_EQ(LabelOf(GameObject::Find("LoadingLabel")->GetComponent<LocalizeText>()), "Ola");
}

TEST_F(LocalizationScenes, ALanguageChosenWhileTheSheetIsParsedIsTheOneShown) {
    engine::SceneManager::LoadScene(1);
    // Waits for the log line and not for `s`, to stop in the gap between the end of the download
    // and the start of parsing.
    ASSERT_TRUE(RunUntilReal([&] { return log.Contains("...Downloaded version: 7"); }));
    Localization* manager = Localization::Instance();
    ASSERT_TRUE(manager->s.empty()) << "the parse waits three frames after the download";
    // What a language button does: save the choice and show it (nothing is attached yet).
    Prefs::SetInt(game::SharedPref::myLanguage, 2);
    manager->LocalizeAll(CurrentLanguage::Portuguese);
    ASSERT_TRUE(RunUntilReal([&] { return !manager->s.empty(); }));
    // The early LocalizeAll could not change this label, so the text comes from the display at the
    // end of parsing, which must use the new choice and not the language in force when the
    // download began.
    EXPECT_EQ(LabelOf(GameObject::Find("LoadingLabel")->GetComponent<LocalizeText>()), "Ola");
    EXPECT_EQ(manager->currentLanguage, CurrentLanguage::Portuguese);
}

TEST_F(LocalizationScenes, SceneLoadedDuringTheDownloadIsTranslatedWhenParsingEnds) {
    Prefs::SetInt(game::SharedPref::myLanguage, 2);
    engine::SceneManager::LoadScene(1);
    // One frame lets scene 1 load and its manager come to life before scene 2 replaces it; without
    // it there would be nothing to carry the download over.
    engine.Frame();
    engine::SceneManager::LoadScene(2);
    engine.Frame();
    auto* menuLabel = GameObject::Find("MenuLabel")->GetComponent<LocalizeText>();
    EXPECT_EQ(LabelOf(menuLabel), "Start");
    // Polls the label instead of `s`, so the wait also covers attaching the row and showing it.
    ASSERT_TRUE(RunUntilReal([&] { return LabelOf(menuLabel) != "Start"; }));
    EXPECT_EQ(LabelOf(menuLabel), "Iniciar 2");
}

} // namespace
