#include "engine/audio/AudioSource.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/ButtonClickSound.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/frontend/AgeAndGender.hpp"
#include "game/frontend/MainMenuUIHandler.hpp"
#include "game/frontend/SelectAvatars.hpp"
#include "game/scenes/MenuScene.hpp"
#include "game/services/AdsManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <string>

using namespace engine;

namespace {

// The real menu scene, built as the game builds it, with the managers that outlive it.
class Menu : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    Engine engine;
    LogCapture log;
    AnalyticsCapture analytics;
    game::AdsManager* ads = nullptr;

    void SetUp() override {
        ::setenv("SUPERMARKET_ADS_LATENCY_SECONDS", "0.5", 1);
        {
            DeferLifecycle hold;
            ads = GameObject::Create("AdsManager")->AddComponent<game::AdsManager>();
            auto* sound = GameObject::Create("SoundManager")->AddComponent<game::SoundManager>();
            sound->UseGeneratedSounds();
        }
        SceneManager::Register(2, "Menu", game::BuildMenuScene);
    }
    void TearDown() override { ::unsetenv("SUPERMARKET_ADS_LATENCY_SECONDS"); }

    void Open() {
        SceneManager::LoadScene(2);
        engine.Frame(); // built at the end of this frame
        engine.Frame(); // started
    }
    GameObject* At(const std::string& path) {
        GameObject* canvas = GameObject::Find("MenuCanvas");
        if (!canvas || path.empty()) return canvas;
        Transform* node = canvas->transform()->Find(path);
        EXPECT_NE(node, nullptr) << path;
        return node ? node->gameObject() : nullptr;
    }
    Text* Label(const std::string& path) { return At(path)->GetComponent<Text>(); }
    void Click(const std::string& path) { At(path)->GetComponent<Button>()->onClick.Invoke(); }
    bool Active(const std::string& path) { return At(path)->activeInHierarchy(); }
    InputField* Name() { return At("ProfilePopup/Panel/NameField")->GetComponent<InputField>(); }
    std::string Avatar(int i) { return "ProfilePopup/Panel/AvatarList/Viewport/Content/Avatar" + std::to_string(i); }
};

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

TEST_F(Menu, AnEmptyOrBlankNameIsRefusedWithAMessage) {
    Open();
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

TEST_F(Menu, TheNameIsSavedWhenItsEditEndsAndTheAvatarByItsPlaceInTheList) {
    Open();
    InputField* field = Name();
    field->ActivateInputField();
    field->AppendText("Zé");
    field->DeactivateInputField();
    EXPECT_EQ(Prefs::GetString("UserName", ""), "Zé");
    EXPECT_TRUE(log.ContainsFragment("End Edit", LogLevel::Error));

    Click(Avatar(4));
    EXPECT_EQ(Prefs::GetInt("PlayerAvatarNum", 0), 3);
    EXPECT_TRUE(Active(Avatar(4) + "/Selected"));
    EXPECT_FALSE(Active(Avatar(1) + "/Selected"));
}

TEST_F(Menu, AnAvatarNumberOutsideTheListFallsBackToTheFirst) {
    for (int saved : {6, -1, 1 << 30}) {
        Prefs::SetInt("PlayerAvatarNum", saved);
        Open();
        EXPECT_TRUE(Active(Avatar(1) + "/Selected")) << saved;
        EXPECT_EQ(Prefs::GetInt("PlayerAvatarNum", -5), 0) << saved;
        EXPECT_TRUE(log.ContainsFragment("No avatar " + std::to_string(saved), LogLevel::Error)) << saved;
    }
}

TEST_F(Menu, RewardedAdsPayCashAndLightAndTheLabelsFollow) {
    Open();
    auto ready = [&] { return engine.RunUntil([&] { return ads->Is_RewardedReady(); }, 6.0); };
    ASSERT_TRUE(ready());
    Click("FreeCashButton");
    engine.RunFor(1.0);
    ASSERT_TRUE(ready());
    Click("FreeCashButton");
    engine.RunFor(1.0);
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

TEST_F(Menu, EveryButtonClicks) {
    Open();
    GameObject* root = At("");
    for (Button* button : root->GetComponentsInChildren<Button>(true))
        EXPECT_NE(button->GetComponent<game::ButtonClickSound>(), nullptr) << button->gameObject()->name;
    auto clicks = [] {
        int n = 0;
        for (Transform* t : game::SoundManager::Instance()->transform()->children())
            if (t->gameObject()->name == "ButtonClick" && !t->gameObject()->IsDestroyed()) ++n;
        return n;
    };
    Click("SettingsButton");
    EXPECT_EQ(clicks(), 1);
    engine.Frame(); // the popup's buttons start once it is shown
    Click("SettingPopup/Panel/CloseButton");
    EXPECT_EQ(clicks(), 2) << "each press plays its own click";
    engine.RunFor(2.0);
    EXPECT_EQ(clicks(), 0) << "a click's object goes when the clip ends";
}

TEST_F(Menu, TheAgePanelShowsTheSavedAgeAndSavesAgeAndGender) {
    Prefs::SetInt("AgeOK", 1);
    Open();
    ASSERT_TRUE(Active("AgePanel"));
    EXPECT_EQ(Label("AgePanel/Panel/AgeText")->text, "17 Years");
    At("AgePanel/Panel/AgeSlider")->GetComponent<Slider>()->SetValue(30.0f);
    EXPECT_EQ(Label("AgePanel/Panel/AgeText")->text, "30 Years");
    At("AgePanel/Panel/GenderDropdown")->GetComponent<Dropdown>()->SetValue(1);
    EXPECT_EQ(Prefs::GetInt("CurrentUserGender", 0), 1);
    Click("AgePanel/Panel/SaveButton");
    EXPECT_FALSE(Active("AgePanel"));
    EXPECT_EQ(Prefs::GetInt("UserAge", 0), 1);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("CurrentUserAge", 0.0f), 30.0f);

    Open();
    EXPECT_EQ(Label("AgePanel/Panel/AgeText")->text, "30 Years");
    EXPECT_EQ(At("AgePanel/Panel/GenderDropdown")->GetComponent<Dropdown>()->value(), 1);
}

} // namespace

namespace {

// A button built after a popup would be drawn over it and take its touches (the profile
// button once covered the settings' Close).
TEST_F(Menu, PopupsLieOverEveryOtherPartOfTheMenu) {
    Open();
    const std::vector<std::string> popups{"SettingPopup", "ProfilePopup", "AgePanel"};
    Transform* root = At("")->transform();
    int firstPopup = root->childCount();
    for (const std::string& popup : popups) firstPopup = std::min(firstPopup, At(popup)->transform()->GetSiblingIndex());
    for (int i = 0; i < root->childCount(); ++i) {
        const std::string& name = root->GetChild(i)->gameObject()->name;
        if (std::find(popups.begin(), popups.end(), name) == popups.end())
            EXPECT_LT(i, firstPopup) << name << " is drawn over a popup";
    }
    EXPECT_LT(At("SettingPopup")->transform()->GetSiblingIndex(), At("ProfilePopup")->transform()->GetSiblingIndex());
    EXPECT_LT(At("ProfilePopup")->transform()->GetSiblingIndex(), At("AgePanel")->transform()->GetSiblingIndex());
}

} // namespace

namespace {

TEST_F(Menu, TheLanguageChoiceShowsTheSavedLanguage) {
    Prefs::SetInt("myLanguage", 2);
    Open();
    engine.RunFor(0.5);
    EXPECT_EQ(At("LanguageDropdown")->GetComponent<Dropdown>()->value(), 2);
    EXPECT_EQ(Label("LanguageDropdown/Label")->text, "Portuguese");
}

} // namespace
