#include "MenuTestSupport.hpp"

#include "engine/platform/AdNetwork.hpp"
#include "engine/platform/ArabicShaper.hpp"

using namespace engine;
using menu_test::Menu;

namespace {

// Nothing is saved beforehand, so these values are the defaults the later tests build on: 100
// cash, 50 light, 3 boosters. The name message must stay hidden until a name has been refused.
TEST_F(Menu, AFirstLaunchShowsTheDefaultsAndAsksForTheProfile) {
    Open();
    EXPECT_EQ(Label("CashPill/Amount")->text, "100.00");
    EXPECT_EQ(Label("LightPill/Amount")->text, "50");
    EXPECT_EQ(Label("BoosterPill/Amount")->text, "3");
    EXPECT_TRUE(Active("ProfilePopup"));
    EXPECT_TRUE(Active(Avatar(1) + "/Selected"));
    for (int i = 2; i <= 6; ++i) EXPECT_FALSE(Active(Avatar(i) + "/Selected")) << i;
    EXPECT_FALSE(Active("ProfilePopup/Panel/NameRequired"));
    EXPECT_FALSE(Active("AgePanel")) << "nothing in the game sets AgeOK";
    EXPECT_FALSE(Active("SettingPopup"));
    EXPECT_FLOAT_EQ(At("SettingPopup/Panel/MusicSlider")->GetComponent<Slider>()->value(), 1.0f);
    EXPECT_FALSE(ads->mrecVisible());
}

TEST_F(Menu, RewardedAdsPayCashAndLightAndTheLabelsFollow) {
    Open();
    auto ready = [&] { return engine.RunUntil([&] { return ads->Is_RewardedReady(); }, 6.0); };
    // The watched ad stays up until the player closes it (the overlay's close).
    auto close = [&] { engine.GetService<AdNetwork>().CloseRewardedAd(); };
    ASSERT_TRUE(ready());
    Click("FreeCashButton");
    engine.RunFor(1.0);
    close();
    ASSERT_TRUE(ready());
    Click("FreeCashButton");
    engine.RunFor(1.0);
    close();
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", 0.0f), 160.0f);
    EXPECT_EQ(Label("CashPill/Amount")->text, "160.00");
    ASSERT_TRUE(ready());
    Click("FreeLightButton");
    engine.RunFor(1.0);
    EXPECT_EQ(Prefs::GetInt("Light", 0), 60);
    EXPECT_EQ(Label("LightPill/Amount")->text, "60");
    EXPECT_EQ(analytics.Count("Rewarded_Button"), 2u);
    EXPECT_TRUE(analytics.Contains("RewardedLight_Button", "Rewarded_MainMenu", "Clicked"));
}

// The medium rectangle follows the popup: it appears when the settings open and has to go when
// they close. Slider changes are saved at once, before Close is clicked.
TEST_F(Menu, SettingsShowTheMediumRectangleAndSaveTheLevels) {
    Open();
    Click("SettingsButton");
    EXPECT_TRUE(Active("SettingPopup"));
    EXPECT_TRUE(ads->mrecVisible());
    At("SettingPopup/Panel/MusicSlider")->GetComponent<Slider>()->SetValue(0.3f);
    At("SettingPopup/Panel/SoundSlider")->GetComponent<Slider>()->SetValue(0.6f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicLevel", 1.0f), 0.3f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundLevel", 1.0f), 0.6f);
    Click("SettingPopup/Panel/CloseButton");
    EXPECT_FALSE(Active("SettingPopup"));
    EXPECT_FALSE(ads->mrecVisible());
    EXPECT_TRUE(analytics.Contains("Settings_Button", "Settings_Button_MainMenu", "Clicked"));
    EXPECT_TRUE(analytics.Contains("Close_Settings_button", "_MainMenu", "Clicked"));

    // A restart puts the sliders where they were left.
    Open();
    EXPECT_FLOAT_EQ(At("SettingPopup/Panel/MusicSlider")->GetComponent<Slider>()->value(), 0.3f);
    EXPECT_FLOAT_EQ(At("SettingPopup/Panel/SoundSlider")->GetComponent<Slider>()->value(), 0.6f);
}

TEST_F(Menu, OutsideLinksAreLoggedWithoutAWindow) {
    Open();
    Click("PrivacyButton");
    EXPECT_TRUE(log.ContainsFragment("Opening https://", LogLevel::Info));
}

// A button built after a popup would be drawn over it and take its touches (the profile
// button once covered the settings' Close).
TEST_F(Menu, PopupsLieOverEveryOtherPartOfTheMenu) {
    Open();
    const std::vector<std::string> popups{"SettingPopup", "ProfilePopup", "AgePanel"};
    Transform* root = At("")->transform();
    // Starts one past the last child index, so the first popup compared always lowers it. The loop
    // leaves the lowest sibling index among the three popups, and siblings with a higher index are
    // drawn later, on top.
    int firstPopup = root->childCount();
    for (const std::string& popup : popups) firstPopup = std::min(firstPopup, At(popup)->transform()->GetSiblingIndex());
    for (int i = 0; i < root->childCount(); ++i) {
        const std::string& name = root->GetChild(i)->gameObject()->name;
        if (std::find(popups.begin(), popups.end(), name) == popups.end()) {
            EXPECT_LT(i, firstPopup) << name << " is drawn over a popup";
        }
    }
    // The popups have an order among themselves too: settings lowest, then profile, then age.
    EXPECT_LT(At("SettingPopup")->transform()->GetSiblingIndex(), At("ProfilePopup")->transform()->GetSiblingIndex());
    EXPECT_LT(At("ProfilePopup")->transform()->GetSiblingIndex(), At("AgePanel")->transform()->GetSiblingIndex());
}

TEST_F(Menu, TheLanguageChoiceShowsTheSavedLanguage) {
    Prefs::SetInt("myLanguage", 2);
    Open();
    engine.RunFor(0.5);
    EXPECT_EQ(At("LanguageDropdown")->GetComponent<Dropdown>()->value(), 2);
    EXPECT_EQ(Label("LanguageDropdown/Label")->text, "Português") << "each language under its own name";
    std::vector<std::string> names;
    for (const auto& option : At("LanguageDropdown")->GetComponent<Dropdown>()->options) names.push_back(option.text);
    // Shaped, as the open list shows its items as they are.
    EXPECT_EQ(names, (std::vector<std::string>{"English", engine::ArabicShaper::Shape("العربية"), "Português"}));
}

} // namespace
