#include "game/localisation/DropdownHandler.hpp"

#include "LocalisationTestSupport.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/core/SharedPref.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Prefs;
using game::DropdownHandler;

namespace {

const std::string kArabic = "العربية";

struct LanguageDropdown : l10ntest::EngineFixture {
    engine::Canvas* canvas = engine::UiBuilder::MakeCanvas("Settings");

    /// A dropdown with `options`, its handler wired to the change event, not yet started.
    engine::Dropdown* Make(const std::vector<std::string>& options) {
        auto* dropdown = engine::UiBuilder::MakeDropdown("Language", canvas->transform(),
                                                         engine::RectSpec::Centered({300, 80}), options);
        // The handler is wired before any frame runs, so the change it makes on starting already
        // reaches OnDropdownValueChanged; the first test expects the log line for index 1 from
        // exactly that.
        auto* handler = dropdown->gameObject()->AddComponent<DropdownHandler>();
        dropdown->onValueChanged.AddPersistentListener(handler, &DropdownHandler::OnDropdownValueChanged);
        return dropdown;
    }
};

TEST_F(LanguageDropdown, StartsOnTheSavedLanguageAndShapesItsCaption) {
    Prefs::SetInt(game::SharedPref::myLanguage, 1);
    engine::Dropdown* dropdown = Make({"English", kArabic, "Português"});
    Frames(2);
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_TRUE(log.Contains("Dropdown value changed to: 1"));
    // The caption is shaped at once by the change handler and stays so after the 0.1 s fix-up.
    engine.RunFor(0.2);
    EXPECT_EQ(dropdown->captionText->text, engine::ArabicShaper::Shape(kArabic));
    EXPECT_EQ(Prefs::GetInt(game::SharedPref::myLanguage), 1);
}

TEST_F(LanguageDropdown, SavedIndexOutsideTheOptionsWarnsAndChangesNothing) {
    // Two options have the indices 0 and 1, so 2 is the first index past the end.
    Prefs::SetInt(game::SharedPref::myLanguage, 2);
    engine::Dropdown* dropdown = Make({"English", kArabic});
    Frames(2);
    engine.RunFor(0.2);
    EXPECT_TRUE(log.Contains("Dropdown value out of range."));
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(dropdown->captionText->text, "English");
    // A value of 0 alone could also come from a reset that raised the change event; the missing
    // log line rules that out.
    EXPECT_FALSE(log.ContainsFragment("Dropdown value changed to", engine::LogLevel::Info));
}

TEST_F(LanguageDropdown, PickingAnOptionSavesTheLanguage) {
    engine::Dropdown* dropdown = Make({"English", kArabic, "Português"});
    Frames(2);
    dropdown->Show();
    dropdown->SelectItem(2);
    EXPECT_EQ(Prefs::GetInt(game::SharedPref::myLanguage), 2);
    EXPECT_EQ(dropdown->captionText->text, "Português");
    EXPECT_TRUE(log.Contains("Dropdown value changed to: 2"));
}

TEST_F(LanguageDropdown, AChoiceInOneShowsInEveryOther) {
    // The menu's and the name dialog's: whichever the player uses, both show the language.
    engine::Dropdown* menu = Make({"English", kArabic, "Português"});
    engine::Dropdown* dialog = Make({"English", kArabic, "Português"});
    Frames(2);
    dialog->Show();
    dialog->SelectItem(1);
    EXPECT_EQ(menu->value(), 1);
    EXPECT_EQ(menu->captionText->text, engine::ArabicShaper::Shape(kArabic));
    menu->Show();
    menu->SelectItem(2);
    EXPECT_EQ(dialog->value(), 2);
    EXPECT_EQ(dialog->captionText->text, "Português");
    EXPECT_EQ(Prefs::GetInt(game::SharedPref::myLanguage), 2);
}

} // namespace
