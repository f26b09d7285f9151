#include "engine/audio/AudioSource.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/platform/AdNetwork.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/LoadingScript.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/localisation/ImageLocalisation.hpp"
#include "game/services/AdsManager.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

using namespace engine;
using game::UIHandler;

namespace {

class HUD : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    Engine engine;
    LogCapture log;
    AnalyticsCapture analytics;
    // The toggles are checked by which of these two sprites they point at, so the sprites can stay
    // empty.
    std::unique_ptr<Sprite> onSprite = std::make_unique<Sprite>();
    std::unique_ptr<Sprite> offSprite = std::make_unique<Sprite>();
    UIHandler* hud = nullptr;
    game::SoundManager* sounds = nullptr;
    game::AdsManager* ads = nullptr;
    AudioSource* music = nullptr;

    // The ad network needs a few seconds after start before it has a rewarded ad.
    bool AdReady() {
        return engine.RunUntil([&] { return ads->Is_RewardedReady(); }, 6.0);
    }
    // A watched ad stays up until the player closes it (the overlay's close).
    void CloseAd() { engine.GetService<AdNetwork>().CloseRewardedAd(); }

    // Makes a separate object for each widget, so a test can hide or destroy one without touching
    // the others.
    template <class T>
    T* Widget(const char* name) {
        return GameObject::Create(name)->AddComponent<T>();
    }

    // The persistent managers, then the HUD with every widget it reads; Start runs on the next frame.
    void Make() {
        DeferLifecycle hold;
        ads = GameObject::Create("AdsManager")->AddComponent<game::AdsManager>();
        sounds = GameObject::Create("SoundManager")->AddComponent<game::SoundManager>();
        music = sounds->gameObject()->AddComponent<AudioSource>();
        sounds->BG = music;
        sounds->UseGeneratedSounds();
        hud = GameObject::Create("HUD")->AddComponent<UIHandler>();
        hud->interactHandBtn = Widget<Button>("Hand");
        hud->dropBoxBtn = Widget<Button>("DropBox");
        hud->controlsCG = Widget<CanvasGroup>("Controls");
        // The text fields are lists because one number can be shown in several places. Two cash
        // labels check that more than the first is filled.
        hud->cashTxt = {Widget<Text>("Cash1"), Widget<Text>("Cash2")};
        hud->lightTxt = {Widget<Text>("Light")};
        hud->boosterTxt = {Widget<Text>("Boosters")};
        hud->music = Widget<Slider>("Music");
        hud->sound = Widget<Slider>("Sound");
        hud->on = onSprite.get();
        hud->off = offSprite.get();
        hud->musicToggle = Widget<Image>("MusicToggle");
        hud->soundToggle = Widget<Image>("SoundToggle");
        hud->musicBtn = Widget<Button>("MusicBtn");
        hud->soundBtn = Widget<Button>("SoundBtn");
        Slider* sensitivity = Widget<Slider>("Sensitivity");
        // Raised before Start so that the sensitivities used in the tests, 2.5 and 4, lie inside
        // the slider's range.
        sensitivity->SetMaxValue(5.0f);
        hud->rotationS = sensitivity;
    }
};

TEST_F(HUD, FreshInstallShowsTheDefaultsAndMusicOn) {
    Make();
    engine.Frame();
    EXPECT_EQ(hud->cashTxt[0]->text, "100.00");
    EXPECT_EQ(hud->cashTxt[1]->text, "100.00");
    EXPECT_EQ(hud->lightTxt[0]->text, "50");
    EXPECT_EQ(hud->boosterTxt[0]->text, "3");
    EXPECT_EQ(hud->musicToggle->sprite.get(), onSprite.get());
    EXPECT_EQ(hud->soundToggle->sprite.get(), onSprite.get());
    EXPECT_FLOAT_EQ(hud->music->value(), 1.0f);
    EXPECT_FLOAT_EQ(hud->rotationS->value(), 1.0f);
}

TEST_F(HUD, CountersFollowTheStoreEveryFrame) {
    Make();
    engine.Frame();
    // Cash has two decimals and no leading zero, so 0.5 shows as ".50" and 0 as ".00". Light and
    // boosters are plain whole numbers, and a negative one is shown as it is.
    const struct {
        float cash;
        int light, boosters;
        const char *cashText, *lightText, *boosterText;
    } cases[] = {
        {0.0f, 0, 0, ".00", "0", "0"},
        {12.5f, 7, 1, "12.50", "7", "1"},
        {0.5f, 1234, 12, ".50", "1234", "12"},
        {1234.56f, -3, 2, "1234.56", "-3", "2"},
    };
    for (const auto& c : cases) {
        Prefs::SetFloat("Cash", c.cash);
        Prefs::SetInt("Light", c.light);
        Prefs::SetInt("BoosterAmount", c.boosters);
        // One frame is enough for the labels to follow a value changed directly in Prefs, with no
        // call to the HUD.
        engine.Frame();
        EXPECT_EQ(hud->cashTxt[1]->text, c.cashText) << c.cash;
        EXPECT_EQ(hud->lightTxt[0]->text, c.lightText);
        EXPECT_EQ(hud->boosterTxt[0]->text, c.boosterText);
    }
}

// Slider and toggle both write MusicLevel and change the playing volume, but neither updates the
// other's display. From 0.4 the button goes to 0, and the next click goes to full 1, not back to
// 0.4.
TEST_F(HUD, MusicSliderAndToggleDoNotFollowEachOther) {
    Make();
    engine.Frame();
    ASSERT_TRUE(music->isPlaying());

    hud->music->SetValue(0.4f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicLevel", 1.0f), 0.4f);
    EXPECT_FLOAT_EQ(music->volume(), 0.4f);
    EXPECT_EQ(hud->musicToggle->sprite.get(), onSprite.get()) << "the slider leaves the toggle's picture";

    hud->musicBtn->onClick.Invoke();
    EXPECT_EQ(Prefs::GetFloat("MusicLevel", 1.0f), 0.0f);
    EXPECT_EQ(music->volume(), 0.0f);
    EXPECT_EQ(hud->musicToggle->sprite.get(), offSprite.get());
    EXPECT_FLOAT_EQ(hud->music->value(), 0.4f) << "the toggle leaves the slider";

    hud->musicBtn->onClick.Invoke();
    EXPECT_EQ(Prefs::GetFloat("MusicLevel", 0.0f), 1.0f);
    EXPECT_EQ(hud->musicToggle->sprite.get(), onSprite.get());
}

// At start the picture and the button use different rules. The picture shows on only for a level
// of exactly 1, so 0.6 shows off, while the button mutes any level above 0 and turns 0 into 1.
TEST_F(HUD, SavedLevelsSetTheSlidersAndTogglesAtStart) {
    Prefs::SetFloat("MusicLevel", 0.0f);
    Prefs::SetFloat("SoundLevel", 0.6f);
    Prefs::SetFloat("MouseSensitivity", 2.5f);
    Make();
    engine.Frame();
    EXPECT_EQ(hud->musicToggle->sprite.get(), offSprite.get());
    EXPECT_EQ(hud->soundToggle->sprite.get(), offSprite.get()) << "only exactly 1 shows on";
    EXPECT_FLOAT_EQ(hud->sound->value(), 0.6f);
    EXPECT_FLOAT_EQ(hud->rotationS->value(), 2.5f);

    hud->musicBtn->onClick.Invoke(); // at 0 the toggle turns the music back on
    EXPECT_EQ(Prefs::GetFloat("MusicLevel", 0.0f), 1.0f);
    hud->soundBtn->onClick.Invoke(); // above 0 it mutes
    EXPECT_EQ(Prefs::GetFloat("SoundLevel", 1.0f), 0.0f);
    // The picture was already off at 0.6, so muting leaves it unchanged.
    EXPECT_EQ(hud->soundToggle->sprite.get(), offSprite.get());

    hud->sound->SetValue(0.3f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundLevel", 1.0f), 0.3f);
    hud->rotationS->SetValue(4.0f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("MouseSensitivity", 1.0f), 4.0f);
}

TEST_F(HUD, RewardsArriveOnlyWhenTheAdPays) {
    Make();
    engine.Frame();
    ASSERT_TRUE(AdReady());
    hud->RewardPlayer();
    EXPECT_TRUE(analytics.Contains("GetCoin_Button", "_UiHandler", "Clicked"));
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", 100.0f), 100.0f) << "nothing before the ad is watched";
    engine.RunFor(1.5);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", 0.0f), 130.0f);
    EXPECT_EQ(hud->cashTxt[0]->text, "130.00");
    CloseAd();

    ASSERT_TRUE(AdReady());
    hud->RewardLightPlayer();
    ::setenv("SUPERMARKET_ADS_FILL", "0", 1); // the load after this ad finds none
    engine.RunFor(1.5);
    CloseAd();
    EXPECT_TRUE(analytics.Contains("GetLight_Button", "_UiHandler", "Clicked"));
    EXPECT_EQ(Prefs::GetInt("Light", 0), 60);

    hud->RewardPlayer();
    engine.RunFor(1.5);
    ::unsetenv("SUPERMARKET_ADS_FILL");
    EXPECT_EQ(analytics.Count("GetCoin_Button"), 2u);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", 0.0f), 130.0f) << "an ad that is not shown gives nothing";
}

TEST_F(HUD, SavedNumbersThatAreNotSaneShowAndCountAsTheirDefaults) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Prefs::SetFloat("Cash", nan);
    Prefs::SetFloat("MusicLevel", std::numeric_limits<float>::infinity());
    Prefs::SetFloat("SoundLevel", 7.0f);
    Prefs::SetFloat("MouseSensitivity", nan);
    Prefs::SetInt("Light", std::numeric_limits<std::int32_t>::max() - 3);
    Make();
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(hud->cashTxt[0]->text, "100.00");
    EXPECT_FLOAT_EQ(hud->music->value(), 1.0f);
    EXPECT_FLOAT_EQ(hud->sound->value(), 1.0f);
    EXPECT_FLOAT_EQ(hud->rotationS->value(), 1.0f);
    EXPECT_EQ(hud->musicToggle->sprite.get(), onSprite.get());
    EXPECT_FLOAT_EQ(music->volume(), 1.0f);
    for (const char* key : {"Cash", "MusicLevel", "SoundLevel", "MouseSensitivity"})
        EXPECT_TRUE(log.ContainsFragment("Saved value \"" + std::string(key) + "\"", LogLevel::Error)) << key;

    ASSERT_TRUE(AdReady());
    hud->RewardPlayer();
    engine.RunFor(1.5);
    CloseAd();
    ASSERT_TRUE(AdReady());
    hud->RewardLightPlayer();
    engine.RunFor(1.5);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash"), 130.0f) << "the reward adds to the default";
    EXPECT_EQ(Prefs::GetInt("Light"), std::numeric_limits<std::int32_t>::max()) << "light stops at the limit";
}

// The HUD is destroyed after the ad is asked for and before it pays. The reward must therefore be
// saved without using the HUD object or its labels.
TEST_F(HUD, ARewardAfterTheHudIsGoneStillCounts) {
    Make();
    engine.Frame();
    ASSERT_TRUE(AdReady());
    hud->RewardPlayer();
    Destroy(hud->gameObject());
    engine.RunFor(1.5);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", 0.0f), 130.0f);
}

TEST_F(HUD, PauseShowsAndResumeHidesTheMrec) {
    Make();
    engine.Frame();
    hud->PauseAd();
    EXPECT_TRUE(ads->mrecVisible());
    EXPECT_TRUE(analytics.Contains("GamePause_Button", "_UiHandler", "Clicked"));
    // These messages are logged at Error level although nothing has failed, and the level is part
    // of what is checked.
    EXPECT_TRUE(log.ContainsFragment("Showing MRec", LogLevel::Error));
    hud->Resume();
    EXPECT_FALSE(ads->mrecVisible());
    EXPECT_TRUE(analytics.Contains("GameResume_Button", "_UiHandler", "Clicked"));
    EXPECT_TRUE(log.ContainsFragment("Hiding MRec", LogLevel::Error));
}

TEST_F(HUD, HomeAndRestartLoadThroughTheLoadingScreen) {
    int builtMenu = 0, builtStore = 0;
    // The builders only count, so the test can tell that each scene was built exactly once without
    // needing its contents.
    SceneManager::Register(2, "Menu", [&](Scene&) { ++builtMenu; });
    SceneManager::Register(3, "Store", [&](Scene&) { ++builtStore; });
    Make();
    game::LoadingScript* loading = nullptr;
    {
        // The canvas group, fill slider and timing are all in place before the hold is released.
        DeferLifecycle hold;
        loading = GameObject::Create("Loading")->AddComponent<game::LoadingScript>();
        loading->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.0f;
        loading->loadingFill = Widget<Slider>("Fill");
        loading->addition = 0.25f;
        loading->wait = 0.1f;
    }
    engine.Frame();

    // Taken before the scene changes, because the raw hud pointer cannot show that its object was
    // destroyed.
    Ref<UIHandler> oldHud(hud);
    hud->Restart();
    EXPECT_TRUE(analytics.Contains("Restart_Button", "_UiHandler", "Clicked"));
    // The change of scene is not immediate, so the engine is stepped until store index 3 is
    // active, for at most 3 seconds.
    ASSERT_TRUE(engine.RunUntil([] { return SceneManager::GetActiveScene()->buildIndex() == 3; }, 3.0));
    EXPECT_EQ(builtStore, 1);
    EXPECT_FALSE(oldHud) << "the old store's HUD went with its scene";

    {
        DeferLifecycle hold;
        // Replaces the destroyed HUD with one that has no widgets assigned, so both its first
        // frame and GoToHome have to cope with unset fields.
        hud = GameObject::Create("HUD")->AddComponent<UIHandler>();
    }
    engine.Frame();
    hud->GoToHome();
    EXPECT_TRUE(analytics.Contains("GoToHome_Button", "_UiHandler", "Clicked"));
    ASSERT_TRUE(engine.RunUntil([] { return SceneManager::GetActiveScene()->buildIndex() == 2; }, 3.0));
    EXPECT_EQ(builtMenu, 1);
}

// The static accessors reach whichever HUD exists. Without one they give null, and the disable
// call must neither fail nor create a HUD.
TEST_F(HUD, HandButtonIsWithdrawnWithCodeListenersOnly) {
    EXPECT_EQ(UIHandler::InteractHandBtn(), nullptr);
    UIHandler::DisableInteractBtn(); // no HUD: nothing happens, and none is made
    EXPECT_EQ(engine.FindObjectOfType<UIHandler>(), nullptr);

    Make();
    engine.Frame();
    Button* hand = UIHandler::InteractHandBtn();
    ASSERT_EQ(hand, hud->interactHandBtn.get());
    EXPECT_EQ(UIHandler::InteractHandObj(), hand->gameObject());
    EXPECT_EQ(UIHandler::DropBoxBtn(), hud->dropBoxBtn.get());
    EXPECT_EQ(UIHandler::ControlsCG(), hud->controlsCG.get());
    EXPECT_EQ(UIHandler::DisposeBoxBtn(), nullptr) << "an unset field reads null";

    int wired = 0, added = 0;
    // One listener of each kind is attached, since withdrawing the button must drop those added in
    // code and keep the persistent ones.
    hand->onClick.AddPersistentListener([&] { ++wired; });
    hand->onClick.AddListener([&] { ++added; });
    UIHandler::DisableInteractBtn();
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    // Invoking the event directly works although the button's object is now inactive, which makes
    // it possible to see which listeners are left.
    hand->onClick.Invoke();
    EXPECT_EQ(wired, 1);
    EXPECT_EQ(added, 0);
}

} // namespace
