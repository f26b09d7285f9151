/*
 * Connects the main menu's widgets to the saved values, the ads and the loading screen. The labels
 * are rewritten from the store on each Update, so the reward callbacks only have to change the
 * saved number for the new amount to show up. Button handlers log their click first and then act.
 * The settings popup and the medium rectangle ad open and close together, and the level sliders
 * pass their values on to the SoundManager.
 */
#include "game/frontend/MainMenuUIHandler.hpp"

#include "engine/platform/Analytics.hpp"
#include "engine/platform/Browser.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/MoneyFormat.hpp"
#include "game/core/SharedPref.hpp"
#include "game/core/SharedPrefs.hpp"
#include "game/frontend/LoadingScript.hpp"
#include "game/localisation/ImageLocalisation.hpp"
#include "engine/audio/AudioSource.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/services/AdsManager.hpp"

#include <cmath>

namespace game {

namespace {

void LogClick(const char* event, const char* parameter) { engine::Analytics::LogEvent(event, parameter, "Clicked"); }

void SetTexts(const std::vector<engine::Ref<engine::Text>>& labels, const std::string& text) {
    for (const auto& label : labels)
        if (engine::Text* t = label.get()) t->text = text;
}

} // namespace

void MainMenuUIHandler::Start() {
    if (engine::Slider* slider = music.get()) slider->SetValue(engine::Prefs::GetFloat(SharedPrefs::MusicLevel, 1.0f));
    if (engine::Slider* slider = sound.get()) slider->SetValue(engine::Prefs::GetFloat(SharedPrefs::SoundLevel, 1.0f));
    // The loading screen may have put this ad up, and it would otherwise stay over the menu.
    if (AdsManager* ads = AdsManager::Instance()) ads->HideMrec();
}

void MainMenuUIHandler::Update() {
    // The fallbacks 100, 50 and 3 are what a player with no save sees. Those for cash and light
    // must equal the ones in the reward functions, or the first reward would start from a
    // different amount than the one shown.
    SetTexts(coinTxt, MoneyFormat::Format(engine::Prefs::GetFloat(SharedPref::Cash, 100.0f), "#.00"));
    SetTexts(lightTxt, std::to_string(engine::Prefs::GetInt(SharedPref::Light, 50)));
    SetTexts(boosterTxt, std::to_string(engine::Prefs::GetInt(SharedPref::BoosterAmount, 3)));
}

void MainMenuUIHandler::RewardPlayer() {
    LogClick("Rewarded_Button", "Rewarded_MainMenu");
    // The callback is a static function and holds no pointer to the menu, so it can run after the
    // menu has been destroyed.
    AdsManager::Instance()->ShowRewardedAd(&MainMenuUIHandler::GiveCashReward);
}

void MainMenuUIHandler::RewardLightPlayer() {
    LogClick("RewardedLight_Button", "Rewarded_MainMenu");
    AdsManager::Instance()->ShowRewardedAd(&MainMenuUIHandler::GiveLightReward);
}

// The rewards touch only the store, so one that arrives after the menu is gone still counts.
void MainMenuUIHandler::GiveCashReward() {
    // With nothing saved yet, the first reward stores 100 + 30 = 130.
    engine::Prefs::SetFloat(SharedPref::Cash, engine::Prefs::GetFloat(SharedPref::Cash, 100.0f) + 30.0f);
}

void MainMenuUIHandler::GiveLightReward() {
    // With nothing saved yet, the first reward stores 50 + 10 = 60.
    engine::Prefs::SetInt(SharedPref::Light, engine::Prefs::GetInt(SharedPref::Light, 50) + 10);
}

void MainMenuUIHandler::OpenUrl(const std::string& url) { engine::Browser::OpenURL(url); }

void MainMenuUIHandler::OpenSetting() {
    LogClick("Settings_Button", "Settings_Button_MainMenu");
    AdsManager::Instance()->ShowMrec();
    if (engine::GameObject* popup = settingPopup.get()) popup->SetActive(true);
}

void MainMenuUIHandler::CloseSetting() {
    LogClick("Close_Settings_button", "_MainMenu");
    AdsManager::Instance()->HideMrec();
    if (engine::GameObject* popup = settingPopup.get()) popup->SetActive(false);
}

void MainMenuUIHandler::StartGame() {
    LogClick("Start_Game", "Start_Game_MainMenu");
    // AsynchronousLoad adds one to its argument, so 2 loads the scene with build index 3. The
    // routine is started on the menu, but the later hiding is an Invoke on the loading screen
    // itself and does not depend on the menu.
    StartCoroutine(LoadingScript::Instance()->AsynchronousLoad(2));
}

void MainMenuUIHandler::SetMusic(float level) { SoundManager::Instance()->SetMusicLevel(level); }

void MainMenuUIHandler::SetSound(float level) { SoundManager::Instance()->SetSoundLevel(level); }

} // namespace game
