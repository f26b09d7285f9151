#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/core/SharedPref.hpp"
#include "game/progression/LightingManager.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/StoreScene.hpp"
#include "game/scenes/store/DayCycle.hpp"
#include "tests/support/ScenePath.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

using namespace engine;
using namespace game;

namespace {

class DayCycleScene : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;

    void SetUp() override {
        LightingManager::LevelIndex = 1;
        SceneManager::Register(StoreScene, "Store", BuildStoreScene);
    }
    void TearDown() override { LightingManager::LevelIndex = 1; }

    void Load() {
        SceneManager::LoadScene(StoreScene);
        for (int i = 0; i < 3; ++i) engine.Frame();
    }

    GameObject* Find(std::string_view path) { return test::FindByPath(engine, path); }
    std::string TextAt(std::string_view path) {
        GameObject* object = Find(path);
        Text* text = object ? object->GetComponent<Text>() : nullptr;
        return text ? text->text : "<none>";
    }
};

TEST_F(DayCycleScene, MorningShowsDayClockAndDateWithTheLampsOff) {
    Load();
    LightingManager* day = LightingManager::Instance();
    ASSERT_NE(day, nullptr);
    EXPECT_TRUE(day->Preset && day->DirectionalLight && day->uiHander && day->timeText && day->DayNumber &&
                day->Date_Text);
    EXPECT_GT(day->daytimeFactor, 0.0f);
    EXPECT_EQ(TextAt("HUD/Day Panel/Day"), "DAY : 1");
    EXPECT_EQ(TextAt("HUD/Day Panel/Time"), "Time : 10:00 AM");
    EXPECT_FALSE(Find("Store Lights")->activeSelf());
    EXPECT_TRUE(Find("Store Lamps/Lamp1")->activeInHierarchy()) << "the fittings stay while the lights are off";
    engine.RunFor(3.0);
    EXPECT_EQ(TextAt("HUD/Day Panel/Date"), LightingManager::FormatDate(day->currentDate, CurrentLanguage::English));
}

TEST_F(DayCycleScene, TheEndOfTheDayClosesTheShopAndTheCounterOffersTheNextDay) {
    SaveCodec::SetFlag(SharedPref::ShopOpenStatus, true);
    Load();
    LightingManager* day = LightingManager::Instance();
    day->TimeOfDay = 23.49f;
    engine.RunFor(2.5); // past the manager's re-applied open state
    ASSERT_TRUE(day->CanStart);
    EXPECT_TRUE(Find("Store Lights")->activeSelf());
    EXPECT_FALSE(SaveCodec::GetFlag(SharedPref::ShopOpenStatus));
    EXPECT_TRUE(Find("Building/Glass Front/Closed Sign")->activeSelf());
    EXPECT_EQ(TextAt("HUD/Day Panel/Time"), "Time : 07:47 PM");
    engine.RunFor(2.0);
    GameObject* button = Find("HUD/Next Day Panel/Next Day Button");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->activeSelf());
    EXPECT_TRUE(log.Contains(" enable Nextday btn"));

    button->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(LightingManager::LevelIndex, 2);
    EXPECT_FALSE(log.ContainsFragment("already loading", LogLevel::Warning)) << "one press, one reload";
    EXPECT_TRUE(SaveCodec::GetFlag(SharedPref::ShopOpenStatus)) << "the new day opens the shop";
    ASSERT_TRUE(engine.RunUntil([&] { return TextAt("HUD/Day Panel/Day") == "DAY : 2"; }, 20.0))
        << "the store reloads for day 2";
    engine.RunFor(0.5);
    EXPECT_FALSE(LightingManager::Instance()->CanStart);
    EXPECT_EQ(TextAt("HUD/Day Panel/Time"), "Time : 10:00 AM");
}

TEST(DayCycleSettings, AreReadFromContentAndBadValuesFallBack) {
    ScopedPrefs prefs;
    LogCapture log;
    const scene::DayCycleSettings shipped = scene::LoadDayCycleSettings();
    EXPECT_NEAR(shipped.DaytimeFactor() * shipped.dayLengthSeconds,
                LightingManager::EndOfDay - shipped.startTimeOfDay, 1e-3f);

    const float fallback = scene::DayCycleSettings::DefaultDayLengthSeconds;
    struct Case {
        const char* json;
        float length;
        float start;
        std::size_t ambientKeys;
        bool error;
    };
    const Case cases[] = {
        {R"({"dayLengthSeconds": 300, "startTimeOfDay": 2, "ambient": [[0, 1, 1, 1]]})", 300.0f, 2.0f, 1, false},
        {R"({"dayLengthSeconds": 0})", fallback, 0.0f, 5, true},             // a day that never ends
        {R"({"startTimeOfDay": 23.5})", fallback, 0.0f, 5, true},            // starts at its end
        {R"({"ambient": [[0, 1, 1], "x", [1, 0, 0, 0]]})", fallback, 0.0f, 1, true}, // bad keys skipped
        {"not json", fallback, 0.0f, 5, true},
    };
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "daycycle-settings-test";
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::ofstream(folder / "daycycle.json") << c.json;
        log.Clear();
        const scene::DayCycleSettings s = scene::LoadDayCycleSettings(folder.string());
        EXPECT_FLOAT_EQ(s.dayLengthSeconds, c.length);
        EXPECT_FLOAT_EQ(s.startTimeOfDay, c.start);
        EXPECT_EQ(s.ambient.size(), c.ambientKeys);
        EXPECT_FALSE(s.sun.empty());
        EXPECT_EQ(log.ContainsFragment("Day cycle:", LogLevel::Error), c.error);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
