/*
 * Keeps no copy of the currencies or levels: they live in Prefs, and Update reads the counters
 * again each time, so a reward or purchase made elsewhere shows without telling the HUD. Start
 * first puts the toggles and sliders in their saved state, then adds the listeners; sound and
 * music changes go through SoundManager, which saves them. The static accessors share one cached
 * lookup and let other code reach the HUD's widgets without holding a reference. Button handlers
 * combine an ad or a scene load with a logged click.
 */
#include "game/frontend/UIHandler.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/core/Math.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/RenderScale.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/MoneyFormat.hpp"
#include "game/core/SavedRanges.hpp"
#include "game/core/SharedPref.hpp"
#include "game/core/SharedPrefs.hpp"
#include "game/frontend/LoadingScript.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/localisation/ImageLocalisation.hpp"
#include "game/services/AdsManager.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"

#include <string>

namespace game {

namespace {

constexpr const char* EventParameter = "_UiHandler";

// The parameter and its value are the same for each click, so the event name alone tells the
// buttons apart.
void LogClick(const char* event) { engine::Analytics::LogEvent(event, EventParameter, "Clicked"); }

// The rewards touch only the store, so a reward that arrives after the HUD is gone still counts.
void AddCash(float amount) {
    // The fallback of 100 must match the one in Update: on a new save the label shows 100, and a
    // reward of 30 has to give 130, not 30.
    engine::Prefs::SetFloat(SharedPref::Cash, SavedRanges::Cash.Read(SharedPref::Cash, 100.0f) + amount);
}

void AddLight(int amount) {
    // Falls back to 50 as Update does, so a first reward of 10 on a new save stores 60.
    engine::Prefs::SetInt(SharedPref::Light, engine::math::SaturatingAdd(engine::Prefs::GetInt(SharedPref::Light, 50), amount));
}

// Unset or destroyed labels are skipped, and an empty list is fine.
void SetTexts(const std::vector<engine::Ref<engine::Text>>& labels, const std::string& text) {
    for (const auto& label : labels)
        if (engine::Text* t = label.get()) t->text = text;
}

} // namespace

// The accessors never create a HUD: without one in the scene they answer null.
UIHandler* UIHandler::Existing() {
    // The cached reference empties when its HUD is destroyed, so the next call after a scene
    // change searches again. A failed search is not remembered: without a HUD, each call repeats
    // it.
    if (UIHandler* cached = cache_.get()) return cached;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    UIHandler* found = engine->FindObjectOfType<UIHandler>();
    if (found) cache_ = found;
    return found;
}

engine::Button* UIHandler::InteractHandBtn() {
    UIHandler* hud = Existing();
    return hud ? hud->interactHandBtn.get() : nullptr;
}

engine::GameObject* UIHandler::InteractHandObj() {
    // Going through InteractHandBtn covers both a missing HUD and an unset button before
    // gameObject() is called.
    engine::Button* button = InteractHandBtn();
    return button ? button->gameObject() : nullptr;
}

engine::GameObject* UIHandler::PriceUI() {
    UIHandler* hud = Existing();
    return hud ? hud->priceUI.get() : nullptr;
}

engine::GameObject* UIHandler::NotEnoughCash() {
    UIHandler* hud = Existing();
    return hud ? hud->notEnoughCash.get() : nullptr;
}

engine::CanvasGroup* UIHandler::ControlsCG() {
    UIHandler* hud = Existing();
    return hud ? hud->controlsCG.get() : nullptr;
}

engine::Button* UIHandler::DropBoxBtn() {
    UIHandler* hud = Existing();
    return hud ? hud->dropBoxBtn.get() : nullptr;
}

engine::Button* UIHandler::DisposeBoxBtn() {
    UIHandler* hud = Existing();
    return hud ? hud->disposeBoxBtn.get() : nullptr;
}

ShelfItemPriceUIHandler* UIHandler::ShelfItemPriceUI() {
    UIHandler* hud = Existing();
    return hud ? hud->shelfItemPriceUIHandler.get() : nullptr;
}

// The one button serves all interactables, so an action left behind by the last one would also run
// when the next one is clicked.
void UIHandler::DisableInteractBtn() {
    engine::Button* button = InteractHandBtn();
    if (!button) return;
    button->gameObject()->SetActive(false);
    button->onClick.RemoveAllListeners(); // the scene's own wiring stays
}

void UIHandler::ShowToggle(engine::Image* toggle, const char* levelKey) const {
    if (!toggle) return;
    // Only full level counts as on: a slider left at 0.5 gives the off picture although the level
    // is not zero.
    toggle->sprite = SavedRanges::Volume.Read(levelKey, 1.0f) == 1.0f ? on : off;
}

void UIHandler::Start() {
    ShowToggle(musicToggle.get(), SharedPrefs::MusicLevel);
    ShowToggle(soundToggle.get(), SharedPrefs::SoundLevel);

    // The listeners hold this reference instead of a bare this, so each can test whether the HUD
    // still exists when it runs.
    engine::Ref<UIHandler> self(this);
    if (engine::Button* button = musicBtn.get()) {
        button->onClick.AddListener([self] {
            // Read at click time, so slider moves since Start count. A level of 0.4 goes to 0 and
            // the next click gives 1; the 0.4 is not restored.
            const float level = SavedRanges::Volume.Read(SharedPrefs::MusicLevel, 1.0f);
            SoundManager::Instance()->SetMusicLevel(level > 0.0f ? 0.0f : 1.0f);
            // Must follow SetMusicLevel, because ShowToggle reads the saved level back.
            if (UIHandler* hud = self.get()) hud->ShowToggle(hud->musicToggle.get(), SharedPrefs::MusicLevel);
        });
    }
    if (engine::Button* button = soundBtn.get()) {
        button->onClick.AddListener([self] {
            const float level = SavedRanges::Volume.Read(SharedPrefs::SoundLevel, 1.0f);
            SoundManager::Instance()->SetSoundLevel(level > 0.0f ? 0.0f : 1.0f);
            if (UIHandler* hud = self.get()) hud->ShowToggle(hud->soundToggle.get(), SharedPrefs::SoundLevel);
        });
    }

    // The sliders get their saved positions before the listeners below exist, so this set-up
    // cannot reach SetMusic or SetSound through them.
    if (engine::Slider* slider = music.get()) slider->SetValue(SavedRanges::Volume.Read(SharedPrefs::MusicLevel, 1.0f));
    if (engine::Slider* slider = sound.get()) slider->SetValue(SavedRanges::Volume.Read(SharedPrefs::SoundLevel, 1.0f));
    if (engine::Slider* slider = music.get())
        slider->onValueChanged.AddListener([self](float) {
            // The event's own value is ignored; SetMusic takes the level from the slider itself.
            if (UIHandler* hud = self.get()) hud->SetMusic(hud->music.get());
        });
    if (engine::Slider* slider = sound.get())
        slider->onValueChanged.AddListener([self](float) {
            if (UIHandler* hud = self.get()) hud->SetSound(hud->sound.get());
        });

    if (engine::Slider* slider = rotationS.get()) {
        slider->SetValue(engine::FirstPersonController::MouseSensitivityRange.Read(
            engine::FirstPersonController::MouseSensitivityKey, 1.0f));
        // Needs no HUD reference: the value goes straight into Prefs under the controller's own
        // key.
        slider->onValueChanged.AddListener([](float value) {
            engine::Prefs::SetFloat(engine::FirstPersonController::MouseSensitivityKey, value);
        });
    }
    // Shows the automatic choice until the player moves it; moving it saves a choice of their own.
    if (engine::Slider* slider = renderScaleS.get()) {
        // Has to come before the listener is added; otherwise placing the slider could record the
        // automatic scale as the player's choice.
        slider->SetValue(engine::RenderScale::Get().current());
        slider->onValueChanged.AddListener([](float value) { engine::RenderScale::Get().Choose(value); });
    }
}

void UIHandler::Update() {
    // The fallbacks 100, 50 and 3 are what a new save shows; reading them stores nothing.
    SetTexts(cashTxt, MoneyFormat::Format(SavedRanges::Cash.Read(SharedPref::Cash, 100.0f), "#.00"));
    SetTexts(lightTxt, std::to_string(engine::Prefs::GetInt(SharedPref::Light, 50)));
    SetTexts(boosterTxt, std::to_string(engine::Prefs::GetInt(SharedPref::BoosterAmount, 3)));
}

void UIHandler::RewardPlayer() {
    // The callback captures nothing, so it does not depend on this HUD. The click is logged
    // outside it and therefore counts presses, not rewards granted.
    AdsManager::Instance()->ShowRewardedAd([] { AddCash(30.0f); });
    LogClick("GetCoin_Button");
}

void UIHandler::RewardLightPlayer() {
    AdsManager::Instance()->ShowRewardedAd([] { AddLight(10); });
    LogClick("GetLight_Button");
}

void UIHandler::GoToHome() {
    // The routine comes from LoadingScript but is started on the HUD, whose object must be active
    // for it to run.
    StartCoroutine(LoadingScript::Instance()->AsynchronousLoad(1));
    LogClick("GoToHome_Button");
}

void UIHandler::Restart() {
    StartCoroutine(LoadingScript::Instance()->AsynchronousLoad(2));
    LogClick("Restart_Button");
}

// Only logs and shows the ad; neither this nor Resume changes the game's time.
void UIHandler::PauseAd() {
    LogClick("GamePause_Button");
    AdsManager::Instance()->ShowMrec();
}

void UIHandler::Resume() {
    LogClick("GameResume_Button");
    AdsManager::Instance()->HideMrec();
}

// A null slider leaves the level as it was.
void UIHandler::SetMusic(engine::Slider* slider) {
    if (slider) SoundManager::Instance()->SetMusicLevel(slider->value());
}

void UIHandler::SetSound(engine::Slider* slider) {
    if (slider) SoundManager::Instance()->SetSoundLevel(slider->value());
}

// RewardPlayer has its own 30 and does not call this, so a change of amount must be made in both
// places.
void UIHandler::GiveCashReward() { AddCash(30.0f); }

// The same holds for the 10 in RewardLightPlayer.
void UIHandler::GiveLightReward() { AddLight(10); }

} // namespace game
