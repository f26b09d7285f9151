#include "MenuTestSupport.hpp"

using namespace engine;
using menu_test::Menu;

namespace {

TEST_F(Menu, AnEmptyOrBlankNameIsRefusedWithAMessage) {
    Open();
    // The menu is not reopened between names, so a refusal must leave the popup usable for the
    // next try and finally for "Ana".
    for (const char* name : {"", "   ", "\t"}) {
        Name()->SetText(name);
        Click("ProfilePopup/Panel/ContinueButton");
        EXPECT_TRUE(Active("ProfilePopup")) << "'" << name << "'";
        EXPECT_TRUE(Active("ProfilePopup/Panel/NameRequired")) << "'" << name << "'";
        EXPECT_NE(Prefs::GetString("IsRegistered", "false"), "true");
    }
    Name()->SetText("Ana");
    Click("ProfilePopup/Panel/ContinueButton");
    EXPECT_FALSE(Active("ProfilePopup"));
    EXPECT_EQ(Prefs::GetString("UserName", ""), "Ana");
    EXPECT_EQ(Prefs::GetString("IsRegistered", ""), "true");

    // The next visit keeps the popup closed and shows the saved name when it is reopened.
    Open();
    EXPECT_FALSE(Active("ProfilePopup"));
    Click("ProfileButton");
    EXPECT_TRUE(Active("ProfilePopup"));
    EXPECT_EQ(Name()->text(), "Ana");
}

TEST_F(Menu, TheRefusalGoesAsSoonAsANameIsTypedButNotForBlanks) {
    Open();
    Click("ProfilePopup/Panel/ContinueButton");
    ASSERT_TRUE(Active("ProfilePopup/Panel/NameRequired"));
    InputField* field = Name();
    field->ActivateInputField();
    field->AppendText("  ");
    EXPECT_TRUE(Active("ProfilePopup/Panel/NameRequired")) << "spaces are no name";
    field->AppendText("L");
    EXPECT_TRUE(field->isFocused());
    EXPECT_FALSE(Active("ProfilePopup/Panel/NameRequired")) << "still typing, the message is already gone";
}

TEST_F(Menu, TheNameIsSavedWhenItsEditEndsAndTheAvatarByItsPlaceInTheList) {
    Open();
    InputField* field = Name();
    field->ActivateInputField();
    // The field is used as a player would, by focusing, typing and leaving, and Continue is never
    // clicked. The save must therefore come from the end of the edit.
    field->AppendText("Zé");
    field->DeactivateInputField();
    EXPECT_EQ(Prefs::GetString("UserName", ""), "Zé");
    EXPECT_TRUE(log.ContainsFragment("End Edit", LogLevel::Error));

    Click(Avatar(4));
    // Avatar objects are numbered from 1 and the saved value from 0, so Avatar4 is stored as 3.
    EXPECT_EQ(Prefs::GetInt("PlayerAvatarNum", 0), 3);
    EXPECT_TRUE(Active(Avatar(4) + "/Selected"));
    EXPECT_FALSE(Active(Avatar(1) + "/Selected"));
}

TEST_F(Menu, AnAvatarNumberOutsideTheListFallsBackToTheFirst) {
    // Six avatars make 0 to 5 valid: 6 is just past the end, -1 just before the start, and 1 << 30
    // far outside.
    for (int saved : {6, -1, 1 << 30}) {
        Prefs::SetInt("PlayerAvatarNum", saved);
        Open();
        EXPECT_TRUE(Active(Avatar(1) + "/Selected")) << saved;
        // The default of -5 differs from the expected 0, so this passes only if the corrected
        // number was written back.
        EXPECT_EQ(Prefs::GetInt("PlayerAvatarNum", -5), 0) << saved;
        EXPECT_TRUE(log.ContainsFragment("No avatar " + std::to_string(saved), LogLevel::Error)) << saved;
    }
}

} // namespace
