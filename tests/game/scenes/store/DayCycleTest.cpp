#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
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
    // Members are destroyed in reverse order, so the engine goes first, while the log capture and
    // the scoped prefs still exist.
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;

    void SetUp() override {
        // LevelIndex is static and outlives a test. The next-day test raises it to 2, so it is put
        // back both before and after each test, or a later one would start on the wrong day.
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
    // The expected text is formatted from the manager's own currentDate, so the check holds
    // whatever that date is.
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

// The day ends while the player serves at the counter, where a click scans an item: the next-day
// button lies beside that work, never over the items, the bag, the till, the change or a panel.
TEST_F(DayCycleScene, TheNextDayButtonLiesBesideTheCounterNeverOverWhatIsClickedThere) {
    Load();
    GameObject* button = Find("HUD/Next Day Panel/Next Day Button");
    Camera* view = Find("Checkout Counter/Checkout Camera")->GetComponent<Camera>();
    ASSERT_TRUE(button && view);
    // What a click at the counter aims at, each as the world box round it.
    std::vector<std::pair<std::string, GameObject*>> targets;
    for (const char* group : {"Checkout Counter/Spots", "Checkout Counter/Currency Pool"})
        for (Transform* child : Find(group)->transform()->children())
            if (child->gameObject()->name.find("Templates") == std::string::npos)
                targets.emplace_back(child->gameObject()->name, child->gameObject());
    for (const char* name : {"Bag", "Cash Register", "Display"})
        targets.emplace_back(name, Find(std::string("Checkout Counter/") + name));
    ASSERT_GE(targets.size(), 10u);
    const float reach = 0.15f; // half an item's size round its spot

    const Vector2 sizes[] = {{1280, 720}, {800, 450}, {2340, 1080}, {1024, 768}};
    for (const Vector2 size : sizes) {
        Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
        const Rect next = button->GetComponent<RectTransform>()->ScreenRect();
        auto overlaps = [&](const Rect& r) {
            return next.x < r.x + r.width && r.x < next.x + next.width && next.y < r.y + r.height &&
                   r.y < next.y + next.height;
        };
        for (const auto& [name, target] : targets) {
            ASSERT_NE(target, nullptr) << name;
            Vector2 lo{1e9f}, hi{-1e9f};
            for (int corner = 0; corner < 8; ++corner) {
                const Vector3 offset{corner & 1 ? reach : -reach, corner & 2 ? reach : -reach, corner & 4 ? reach : -reach};
                const Vector3 pixel = view->WorldToScreenPoint(target->transform()->position() + offset);
                lo = glm::min(lo, Vector2(pixel));
                hi = glm::max(hi, Vector2(pixel));
            }
            EXPECT_FALSE(overlaps(Rect::MinMax(lo, hi))) << name << " at " << size.x << "x" << size.y;
        }
        for (const char* widget : {"HUD/Cash Panel", "HUD/Card Panel", "HUD/Leave Checkout Button", "HUD/Instruction",
                                   "HUD/Day Panel", "HUD/Top Bar/Counters"})
            EXPECT_FALSE(overlaps(Find(widget)->GetComponent<RectTransform>()->ScreenRect()))
                << widget << " at " << size.x << "x" << size.y;
    }
    Screen::SetSize(1920, 1080);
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
