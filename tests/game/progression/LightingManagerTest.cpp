#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/core/SharedPref.hpp"
#include "game/customers/Customer.hpp"
#include "game/guidance/WordByWordText.hpp"
#include "game/progression/LightingManager.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>

using namespace engine;
using namespace game;

namespace {

// Reads the sky that is set at the moment of the call, so it follows a test that swaps the skybox.
float Exposure() { return RenderSettings::Get().skybox->GetFloat("_Exposure"); }

// True when two rotations turn things the same way.
bool SameRotation(Quaternion a, Quaternion b) { return std::abs(glm::dot(a, b)) > 0.9999f; }

// A day of ten frames an internal hour (0.1 s frames, ten hours a second unless a test slows it),
// with a sun, the store's lights, the next-day button and a game manager; no counter, no HUD.
class Day : public ::testing::Test {
protected:
    // Members are built from top to bottom: the engine is there before the objects below are
    // created, and it is destroyed before the preferences.
    ScopedPrefs prefs;
    Engine engine{std::make_unique<SteppedClock>(0.1)};
    LogCapture log;
    GameObject* storeLights = GameObject::Create("Store Lights");
    Button* nextDay = GameObject::Create("Next Day Button")->AddComponent<Button>();
    Light* sun = GameObject::Create("Sun")->AddComponent<Light>();
    GameManager* manager = nullptr;
    Text* clock = GameObject::Create("Clock")->AddComponent<Text>();
    Text* dayNumber = GameObject::Create("Day")->AddComponent<Text>();
    LightingManager* day = nullptr;

    void SetUp() override {
        LightingManager::LevelIndex = 1;
        RenderSettings::Get().Reset();
        sun->type = Light::Type::Directional;
        // Hidden at first, so that finding it active later proves the end of the day showed it.
        nextDay->gameObject()->SetActive(false);
        manager = GameObject::Create("GameManager")->AddComponent<GameManager>();
        manager->shopLight = storeLights;
        manager->nextDayBtn = nextDay->gameObject();
    }
    // LevelIndex is static, so a test that moves on to day 2 would otherwise pass that number to
    // whatever runs next in the process.
    void TearDown() override { LightingManager::LevelIndex = 1; }

    // Both gradients have just two keys, at 0 and 1, so the expected colour at any time is a plain
    // blend: halfway, the ambient light is mid grey and the sun is half red, half blue.
    static std::shared_ptr<LightingPreset> Preset() {
        auto preset = std::make_shared<LightingPreset>();
        preset->AmbientColor.SetKeys({{Color(0.0f, 0.0f, 0.0f, 1.0f), 0.0f}, {Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f}}, {});
        preset->DirectionalColor.SetKeys({{Color(1.0f, 0.0f, 0.0f, 1.0f), 0.0f}, {Color(0.0f, 0.0f, 1.0f, 1.0f), 1.0f}},
                                         {});
        return preset;
    }

    // The fields are filled in after AddComponent, which works because Start waits for the first
    // frame. Call this before engine.Frame(), and set extra fields such as Date_Text or
    // exposureFactor in between. The sun, clock and day label belong to the fixture, so days made
    // one after another share them.
    LightingManager* MakeDay(float startHour, float hoursPerSecond, bool withPreset = true) {
        day = GameObject::Create("Day Cycle")->AddComponent<LightingManager>();
        day->DirectionalLight = sun;
        if (withPreset) day->Preset = Preset();
        day->TimeOfDay = startHour;
        day->daytimeFactor = hoursPerSecond;
        day->timeText = clock;
        day->DayNumber = dayNumber;
        return day;
    }
};

TEST_F(Day, StartsAtTenInTheMorningWithTheStoreDarkAndTheSkyBright) {
    // At 0.001 hours a second, one frame moves the day by only 0.0001 hours, so the clock still
    // reads its first minute and the sky has hardly begun to fade.
    MakeDay(0.0f, 0.001f);
    engine.Frame();
    EXPECT_EQ(clock->text, "Time : 10:00 AM");
    EXPECT_FALSE(storeLights->activeSelf());
    EXPECT_NEAR(Exposure(), 2.0f, 1e-3f);
    EXPECT_EQ(dayNumber->text, "DAY : 1");
    EXPECT_TRUE(log.Contains("Day is1"));
    EXPECT_TRUE(log.Contains("Day is 0001"));
    EXPECT_TRUE(SameRotation(sun->transform()->localRotation(), math::Euler(60.0f, 60.0f, 0.0f)));
}

TEST(LightingManagerClock, ReadsTenToEightOverTheInternalDay) {
    struct Case {
        float hour;
        const char* text;
    };
    // The 24 internal hours cover 10 shown hours, so each is worth 25 minutes. For 23.5 that gives
    // 587.5 minutes after 10:00, or 7:47 PM with the half minute cut off. Hours outside 0 to 24
    // read as the nearer end.
    const Case cases[] = {
        {0.0f, "Time : 10:00 AM"},  {6.0f, "Time : 12:30 PM"}, // noon reads 12, not 0
        {12.0f, "Time : 03:00 PM"}, {18.0f, "Time : 05:30 PM"}, {23.5f, "Time : 07:47 PM"},
        {24.0f, "Time : 08:00 PM"}, {30.0f, "Time : 08:00 PM"}, {-3.0f, "Time : 10:00 AM"},
    };
    for (const Case& c : cases) EXPECT_EQ(LightingManager::ClockText(c.hour), c.text) << c.hour;
}

TEST_F(Day, ColoursFollowThePresetAndTheSkyFades) {
    MakeDay(11.0f, 10.0f); // one internal hour a frame
    engine.Frame();         // 12:00, t = 0.5
    ASSERT_NEAR(day->TimeOfDay, 12.0f, 1e-4f);
    const Color ambient = RenderSettings::Get().ambientLight;
    EXPECT_NEAR(ambient.r, 0.5f, 1e-3f);
    EXPECT_NEAR(sun->color.r, 0.5f, 1e-3f);
    EXPECT_NEAR(sun->color.b, 0.5f, 1e-3f);
    // The sky fades from 2.0 towards 0.5 over the day, so halfway through it stands at 1.25.
    EXPECT_NEAR(Exposure(), 2.0f + 0.5f * (0.5f - 2.0f), 1e-3f);
}

TEST_F(Day, EveningSwitchesTheStoreLightsOnAndTurnsTheSun) {
    // Two steps of one hour, to 17.5 and then 18.5, fall on either side of the switch to evening.
    MakeDay(16.5f, 10.0f);
    engine.Frame(); // 17:30
    EXPECT_FALSE(storeLights->activeSelf());
    EXPECT_TRUE(SameRotation(sun->transform()->localRotation(), math::Euler(60.0f, 60.0f, 0.0f)));
    engine.Frame(); // 18:30
    EXPECT_TRUE(storeLights->activeSelf());
    const float t = day->TimeOfDay / 24.0f;
    // Until evening the sun keeps a fixed angle; from then on it follows the time. At 18.5, t is
    // about 0.771 and the pitch 187.5 degrees.
    EXPECT_TRUE(SameRotation(sun->transform()->localRotation(), math::Euler(t * 360.0f - 90.0f, 60.0f, 0.0f)));
    EXPECT_EQ(clock->text, "Time : 05:42 PM");
}

TEST_F(Day, EndsAtHalfPastElevenClosesTheShopAndOffersTheNextDay) {
    // The shop starts open, so the flag read below can only be false if the end of the day cleared
    // it.
    SaveCodec::SetFlag(SharedPref::ShopOpenStatus, true);
    MakeDay(22.6f, 10.0f);
    engine.Frame(); // 23:36
    EXPECT_TRUE(day->CanStart);
    EXPECT_FALSE(SaveCodec::GetFlag(SharedPref::ShopOpenStatus));
    EXPECT_TRUE(log.Contains(" Day Off    False"));
    EXPECT_EQ(clock->text, LightingManager::ClockText(day->TimeOfDay));

    const float stoppedAt = day->TimeOfDay;
    const std::string clockAtEnd = clock->text;
    // The wait for the button is measured from the frame that ended the day: 3.8 s falls short of
    // four seconds, and the further 0.4 s passes them.
    engine.RunFor(3.8);
    EXPECT_FLOAT_EQ(day->TimeOfDay, stoppedAt) << "the clock stands still once the day is over";
    EXPECT_EQ(clock->text, clockAtEnd);
    EXPECT_FALSE(nextDay->gameObject()->activeSelf()) << "the button waits four seconds";
    engine.RunFor(0.4);
    ASSERT_TRUE(nextDay->gameObject()->activeSelf());

    // No listener is added in this test, so the click takes effect only through one that the code
    // under test has attached.
    nextDay->onClick.Invoke();
    EXPECT_EQ(LightingManager::LevelIndex, 2);
    EXPECT_FALSE(day->CanStart);
    EXPECT_TRUE(SaveCodec::GetFlag(SharedPref::ShopOpenStatus)) << "the new day opens the shop";
    EXPECT_FALSE(storeLights->activeSelf());
    EXPECT_FALSE(nextDay->gameObject()->activeSelf());
    // Without a HUD the reload only logs this error, so the old manager lives on and the checks
    // below can use it.
    EXPECT_TRUE(log.ContainsFragment("no HUD to reload", LogLevel::Error));

    day->GoNextday(); // a second tap before the store has reloaded
    EXPECT_EQ(LightingManager::LevelIndex, 2) << "one day counted per day over";

    engine.RunFor(2.0); // the frames a reload takes: the old day, still past its end, stays over
    EXPECT_TRUE(SaveCodec::GetFlag(SharedPref::ShopOpenStatus)) << "the new day's open shop is not closed again";
    EXPECT_EQ(log.Count(" Day Off    False"), 1u);
    EXPECT_FALSE(day->CanStart);
}

TEST_F(Day, TheDayNumberIsKeptInTheSaveAndAnInsaneOneIsRefusedForDayOne) {
    struct Case {
        const char* what;
        bool stored;
        std::int32_t saved;
        std::int32_t shown;
        bool refused;
    };
    const Case cases[] = {
        {"a save without it", false, 0, 1, false}, // first, while the save is empty
        {"day 4", true, 4, 4, false},
        {"the highest", true, 1000000, 1000000, false},
        {"day 0", true, 0, 1, true},
        {"below zero", true, -3, 1, true},
        {"absurd", true, 1000001, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        LightingManager::LevelIndex = 7; // what the last store run counted: the save decides
        if (c.stored) Prefs::SetInt(SharedPref::DayNumber, c.saved);
        MakeDay(0.0f, 1.0f);
        engine.Frame();
        EXPECT_EQ(dayNumber->text, "DAY : " + std::to_string(c.shown));
        EXPECT_EQ(log.ContainsFragment("\"DayNumber\"", LogLevel::Error), c.refused);
        Destroy(day->gameObject());
        engine.Frame();
    }

    // The next day is saved at once, so a quit before the reload keeps it.
    Prefs::SetInt(SharedPref::DayNumber, 2);
    MakeDay(23.4f, 10.0f);
    engine.Frame();
    ASSERT_TRUE(day->CanStart);
    day->GoNextday();
    EXPECT_EQ(Prefs::GetInt(SharedPref::DayNumber, 0), 3);
}

TEST_F(Day, ClockStopsAtSevenFortySevenWhenTheDayEndsOnTheDot) {
    // The step lands on 23.5 itself, so the limit counts as the end of the day.
    MakeDay(23.0f, 5.0f); // half an internal hour a frame
    engine.Frame();
    EXPECT_TRUE(day->CanStart);
    EXPECT_NEAR(day->TimeOfDay, 23.5f, 1e-4f);
    EXPECT_EQ(clock->text, "Time : 07:47 PM");
}

TEST_F(Day, AStepPastMidnightStillEndsTheDay) {
    struct Case {
        float start;
        float hoursPerSecond; // a 0.1 s frame moves a tenth of this
        float endsAt;
    };
    const Case cases[] = {
        {23.0f, 10.0f, 23.5f},  // would land on 24.0 and wrap to 0
        {23.4f, 20.0f, 23.5f},  // would wrap to 1.4
        {20.0f, 300.0f, 23.5f}, // more than a whole day in one frame
        {22.8f, 10.0f, 23.8f},  // lands inside the last half hour: kept as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        MakeDay(c.start, c.hoursPerSecond);
        engine.Frame();
        EXPECT_TRUE(day->CanStart);
        EXPECT_NEAR(day->TimeOfDay, c.endsAt, 1e-3f);
        // The old manager is removed before the next case makes its own; the frame after Destroy
        // lets the removal take effect.
        Destroy(day->gameObject());
        engine.Frame();
    }
}

TEST_F(Day, WithoutAPresetNothingMovesAndTheDayNeverEnds) {
    MakeDay(0.0f, 10.0f, false);
    day->exposureFactor = 1.0f;
    engine.Frame();
    // Read after the first frame, so that whatever Start sets is already included and only later
    // changes would show.
    const float exposure = Exposure();
    const Color ambient = RenderSettings::Get().ambientLight;
    // At ten hours a second this would be 300 internal hours, more than twelve days, if time moved
    // at all.
    engine.RunFor(30.0);
    EXPECT_FLOAT_EQ(day->TimeOfDay, 0.0f);
    EXPECT_FALSE(day->CanStart);
    EXPECT_FLOAT_EQ(Exposure(), exposure);
    EXPECT_FLOAT_EQ(RenderSettings::Get().ambientLight.r, ambient.r);
    EXPECT_EQ(clock->text, "");
}

// The sky belongs to the renderer and outlives the store scene: every day's start must scale
// the sky's own exposure, not what the last day left.
TEST_F(Day, ExposureFactorDoesNotCompoundFromDayToDay) {
    // Taken before any manager exists, so it is the sky's own exposure. Scaling what the last day
    // left would give 1.5, then 2.25 times this value.
    const float base = Exposure();
    for (bool withPreset : {false, true}) {
        SCOPED_TRACE(withPreset);
        for (int dayIndex = 0; dayIndex < 3; ++dayIndex) {
            // Without a preset the sky keeps the scaled value from one day to the next. With one,
            // ten hours pass per frame, so the day ends within the second below and leaves a faded
            // sky. The next Start has to get back to the base from both.
            MakeDay(0.0f, withPreset ? 100.0f : 0.0f, withPreset);
            day->exposureFactor = 1.5f;
            day->Start(); // what the first frame does, checked before any fade
            EXPECT_NEAR(Exposure(), base * 1.5f, 1e-4f) << "day " << dayIndex;
            engine.RunFor(1.0); // with a preset the day fades the sky to its end
            Destroy(day->gameObject());
            engine.Frame();
        }
    }
}

TEST_F(Day, NewSkyIsScaledFromItsOwnExposure) {
    MakeDay(0.0f, 0.0f, false);
    day->exposureFactor = 2.0f;
    engine.Frame();
    Destroy(day->gameObject());
    engine.Frame();

    // A different material with an exposure of its own. The next day must scale this 0.8 to 1.6
    // and not reuse the value it knew for the sky before.
    RenderSettings::Get().skybox = Material::Skybox();
    RenderSettings::Get().skybox->SetFloat("_Exposure", 0.8f);
    MakeDay(0.0f, 0.0f, false);
    day->exposureFactor = 2.0f;
    engine.Frame();
    EXPECT_NEAR(Exposure(), 1.6f, 1e-4f);
}

TEST_F(Day, DateIsRevealedLetterByLetter) {
    Text* date = GameObject::Create("Date")->AddComponent<Text>();
    auto* anim = date->gameObject()->AddComponent<WordByWordText>();
    anim->uiText = date;
    // A speed of 0 holds the day still, so only the reveal of the date changes anything here.
    MakeDay(0.0f, 0.0f);
    day->Date_Text = date;
    engine.Frame();
    // Built from the manager's own date, so the test does not depend on the day it is run.
    const std::string full = LightingManager::FormatDate(day->currentDate, CurrentLanguage::English);
    EXPECT_LT(date->text.size(), full.size());
    engine.RunFor(3.0);
    EXPECT_EQ(date->text, full);
}

TEST(LightingManagerDate, NamesTheMonthInTheGamesLanguage) {
    const engine::LocalDateTime date{2026, 3, 5, 12, 0, 0};
    struct Case {
        CurrentLanguage language;
        std::string text;
    };
    const Case cases[] = {
        {CurrentLanguage::English, "05 March 2026"},
        {CurrentLanguage::Portuguese, "05 março 2026"},
        {CurrentLanguage::Arabic, ArabicShaper::Shape("05 مارس 2026")},
        {CurrentLanguage::Japanees, "05 March 2026"}, // no month names of its own
        {static_cast<CurrentLanguage>(42), "05 March 2026"},
    };
    for (const Case& c : cases) EXPECT_EQ(LightingManager::FormatDate(date, c.language), c.text) << ToString(c.language);
    EXPECT_NE(LightingManager::FormatDate(date, CurrentLanguage::Arabic).find("\xD9\xA0\xD9\xA5"), std::string::npos)
        << "Arabic shows Arabic-Indic digits";
}

TEST(LightingManager, InstanceIsTheLatestCreatedAndEmptiesWhenItGoes) {
    Engine engine;
    EXPECT_EQ(LightingManager::Instance(), nullptr);
    auto* day = GameObject::Create("Lighting")->AddComponent<LightingManager>();
    // Set as soon as the component is added, before any frame has run.
    EXPECT_EQ(LightingManager::Instance(), day);
    EXPECT_FALSE(day->CanStart);
    Destroy(day->gameObject());
    engine.Frame();
    EXPECT_EQ(LightingManager::Instance(), nullptr);
}

} // namespace
