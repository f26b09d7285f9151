/*
 * Walks the age panel of the menu from its first values through a save to a second opening, which
 * must show what was stored.
 */
#include "MenuTestSupport.hpp"

using namespace engine;
using menu_test::Menu;

namespace {

TEST_F(Menu, TheAgePanelShowsTheSavedAgeAndSavesAgeAndGender) {
    Prefs::SetInt("AgeOK", 1);
    Open();
    ASSERT_TRUE(Active("AgePanel"));
    EXPECT_EQ(Label("AgePanel/Panel/AgeText")->text, "17 Years");
    At("AgePanel/Panel/AgeSlider")->GetComponent<Slider>()->SetValue(30.0f);
    EXPECT_EQ(Label("AgePanel/Panel/AgeText")->text, "30 Years");
    At("AgePanel/Panel/GenderDropdown")->GetComponent<Dropdown>()->SetValue(1);
    // The gender is stored as soon as the dropdown changes, before Save is clicked.
    EXPECT_EQ(Prefs::GetInt("CurrentUserGender", 0), 1);
    Click("AgePanel/Panel/SaveButton");
    EXPECT_FALSE(Active("AgePanel"));
    // UserAge holds 1 after saving, while the age itself goes to CurrentUserAge.
    EXPECT_EQ(Prefs::GetInt("UserAge", 0), 1);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("CurrentUserAge", 0.0f), 30.0f);

    Open();
    EXPECT_EQ(Label("AgePanel/Panel/AgeText")->text, "30 Years");
    EXPECT_EQ(At("AgePanel/Panel/GenderDropdown")->GetComponent<Dropdown>()->value(), 1);
}

} // namespace
