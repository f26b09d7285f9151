// The language panel, pressed through the pointer path, against the project's own sheet as a
// fresh install without network downloads it.

#include "game/localisation/LanguageSelection.hpp"

#include "LocalisationTestSupport.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Settings.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/core/SharedPref.hpp"
#include "game/localisation/AddLocalization.hpp"
#include "game/localisation/ImageLocalisation.hpp"
#include "game/localisation/Localization.hpp"
#include "game/localisation/LocalizeText.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Prefs;
using engine::RectSpec;
using engine::UiBuilder::MakeButton;
using engine::UiBuilder::MakeCanvas;
using engine::UiBuilder::MakeText;
using game::LanguageSelection;

namespace {

// The panel stays inactive after construction, so a test can set the saved values and `canCheck`
// before Open lets LanguageSelection run for the first time.
struct LanguagePanel : l10ntest::EngineFixture {
    engine::EventSystem& events = engine.GetService<engine::EventSystem>();
    engine::Canvas* canvas = MakeCanvas("Menu");
    GameObject* panel = GameObject::Create("LanguagePanel", canvas->transform());
    std::vector<engine::Ref<GameObject>> highlights;
    std::vector<std::unique_ptr<engine::Sprite>> flags;

    LanguagePanel() {
        panel->SetActive(false);
        auto* selection = panel->AddComponent<LanguageSelection>();
        for (int i = 0; i < 3; ++i) {
            // Three buttons side by side, centred at x = 660, 960 and 1260 pixels.
            auto* button = MakeButton("Language" + std::to_string(i), panel->transform(),
                                      RectSpec::Centered({200, 100}, {-300.0f + 300.0f * i, 0.0f}), "");
            highlights.emplace_back(GameObject::Create("Highlight", button->transform()));
            // The index is captured by value because the loop variable is gone when the button is
            // pressed. The cast is valid because the target passed in is the `selection`
            // registered in the same call.
            button->onClick.AddPersistentListener(selection, [i](engine::Object* target) {
                static_cast<LanguageSelection*>(target)->SelectLanguage(i);
            });
        }
        selection->highlights = highlights;
    }
    LanguageSelection* selection() const { return panel->GetComponent<LanguageSelection>(); }
    void Press(int language) {
        // Has to match the button layout in the constructor: language 2 gives 660 + 600 = 1260,
        // the centre of the third button. Pressing and releasing at the same point makes it a
        // click.
        const engine::Vector2 at{660.0f + 300.0f * language, 540.0f};
        events.PointerDown(0, at);
        events.PointerUp(0, at);
    }
    std::vector<bool> Highlighted() const {
        std::vector<bool> shown;
        for (const auto& h : highlights) shown.push_back(h->activeSelf());
        return shown;
    }
    void Open() {
        panel->SetActive(true);
        Frames(2);
    }
};

TEST_F(LanguagePanel, HidesItselfOnceALanguageWasChosenUnlessItAlwaysChecks) {
    // A non-zero LanguageSelected marks that a choice was made earlier, apart from which language
    // it was.
    Prefs::SetInt(LanguageSelection::LanguageSelected, 1);
    Prefs::SetInt(game::SharedPref::myLanguage, 2);
    Open();
    EXPECT_FALSE(panel->activeSelf());
    // The highlight is updated even though the panel hides itself. activeSelf reports an object's
    // own flag, so it can be read under an inactive parent.
    EXPECT_EQ(Highlighted(), (std::vector<bool>{false, false, true}));
}

TEST_F(LanguagePanel, WithCanCheckItAlwaysShowsAndMarksTheSavedLanguage) {
    Prefs::SetInt(LanguageSelection::LanguageSelected, 1);
    Prefs::SetInt(game::SharedPref::myLanguage, 1);
    // Set before Open, since the decision to hide is made in the first frames after the panel is
    // enabled.
    selection()->canCheck = true;
    Open();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Highlighted(), (std::vector<bool>{false, true, false}));
}

TEST_F(LanguagePanel, FirstVisitShowsThePanelWithEnglishMarked) {
    Open();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Highlighted(), (std::vector<bool>{true, false, false}));
}

TEST_F(LanguagePanel, PressingALanguageTranslatesLiveTextsAndPicturesOffline) {
    // The settings supply what the manager needs to find the project's sheet, so they must be
    // loaded before AddLocalization and the first frames.
    engine::Settings::Load(SUPERMARKET_SOURCE_DIR "/content");
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    game::AddLocalization(*scene);
    std::vector<game::LocalizeText*> texts;
    for (const char* key : {"Start", "Open Shop", "Settings"}) {
        auto* label = MakeText(key, canvas->transform(), RectSpec::At({0, 1}, {0, 0}, {10, 10}), key);
        auto* localized = label->gameObject()->AddComponent<game::LocalizeText>();
        // Label and key are filled in before any frame runs, so the texts are complete when the
        // manager attaches rows to them.
        localized->myData.myText = label;
        localized->myData.myTextString = key;
        texts.push_back(localized);
    }
    for (const char* name : {"en", "ar", "pt"}) {
        flags.push_back(std::make_unique<engine::Sprite>());
        flags.back()->name = name;
    }
    auto* flag = engine::UiBuilder::MakePanel("Flag", canvas->transform(), RectSpec::At({1, 1}, {0, 0}, {10, 10}));
    auto* picture = flag->gameObject()->AddComponent<game::ImageLocalisation>();
    for (const auto& sprite : flags) picture->sprites.emplace_back(sprite.get());

    Open();
    // The transfer runs on a worker thread, hence the wait in real time. The instance is tested
    // first because there is none until the manager has started; rows in `s` mean that the sheet
    // has been parsed.
    ASSERT_TRUE(RunUntilReal([] { return game::Localization::Instance() && !game::Localization::Instance()->s.empty(); }));
    Frames(1);
    // The settings are shared by the whole process, so they are cleared once the sheet is in and
    // do not carry over to later tests.
    engine::Settings::Clear();
    EXPECT_EQ(texts[0]->myData.myText->text, "Start");
    EXPECT_EQ(flag->sprite->name, "en");

    // Drops the lines logged while starting up, so the one checked below can only come from the
    // press.
    log.Clear();
    Press(2);
    EXPECT_EQ(Prefs::GetInt(game::SharedPref::myLanguage), 2);
    EXPECT_EQ(Prefs::GetInt(LanguageSelection::LanguageSelected), 1);
    EXPECT_TRUE(log.Contains("Dropdown value changed to: 2"));
    EXPECT_EQ(texts[0]->myData.myText->text, "Iniciar");
    EXPECT_EQ(texts[1]->myData.myText->text, "Abrir loja");
    EXPECT_EQ(texts[2]->myData.myText->text, "Configurações");
    EXPECT_EQ(flag->sprite->name, "pt");
    EXPECT_EQ(Highlighted(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(panel->activeSelf()) << "choosing does not close the panel";

    // The label now reads "Abrir loja", which is no key of the sheet. Going on to Arabic and back
    // to "Open Shop" works only because the text keeps the row it was given at first.
    Press(1);
    EXPECT_EQ(texts[1]->myData.myText->text, engine::ArabicShaper::Shape("افتح المتجر"));
    EXPECT_EQ(flag->sprite->name, "ar");

    Press(0);
    EXPECT_EQ(texts[1]->myData.myText->text, "Open Shop");
    EXPECT_EQ(Highlighted(), (std::vector<bool>{true, false, false}));
}

// AddLocalization is not called here, so there is no instance to translate with. Saving and
// highlighting must still happen, and only the translation is replaced by an error line.
TEST_F(LanguagePanel, ChoosingWithoutAManagerSavesAndSaysSo) {
    Open();
    Press(1);
    EXPECT_EQ(Prefs::GetInt(game::SharedPref::myLanguage), 1);
    EXPECT_TRUE(log.ContainsFragment("No localisation manager", engine::LogLevel::Error));
    EXPECT_EQ(Highlighted(), (std::vector<bool>{false, true, false}));
}

} // namespace
