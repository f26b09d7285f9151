#include "game/progression/LightingManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/customers/Customer.hpp"
#include "game/shelves/ShelfParentHandler.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/SharedPref.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/guidance/WordByWordText.hpp"
#include "game/localisation/SheetText.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace game {

namespace {

engine::Ref<LightingManager> instance; // empties by itself when the manager is destroyed

constexpr const char* Exposure = "_Exposure";

// The sky material outlives scene loads (it belongs to the renderer), so the exposure it had
// before any day scaled it is kept here: every start scales that, not the last day's value.
struct SkyBase {
    // Held weakly so that this record doesn't keep a replaced sky alive. Once the material is
    // gone, lock() gives null, which differs from a live sky, and Start reads the exposure afresh.
    std::weak_ptr<engine::Material> sky;
    float exposure = 1.0f;
};
SkyBase skyBase;

// Gives null both when there is no sky and when its material lacks the exposure property, so
// callers need only one check.
engine::Material* Sky() {
    engine::Material* sky = engine::RenderSettings::Get().skybox.get();
    return sky && sky->HasProperty(Exposure) ? sky : nullptr;
}

void SetStoreLights(bool on) {
    GameManager* manager = GameManager::Instance();
    if (engine::GameObject* lights = manager ? manager->shopLight.get() : nullptr) lights->SetActive(on);
}

// The next-day button's clickable part: on the object itself or somewhere below it.
engine::Button* NextDayButton(engine::GameObject* object) {
    if (!object) return nullptr;
    if (auto* button = object->GetComponent<engine::Button>()) return button;
    return object->GetComponentInChildren<engine::Button>(true);
}

// Indexed by tm_mon, which counts from 0, so January must stay first in all three tables.
const std::array<const char*, 12> EnglishMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                   "July",    "August",   "September", "October", "November", "December"};
const std::array<const char*, 12> ArabicMonths = {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                                                  "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};
const std::array<const char*, 12> PortugueseMonths = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                                      "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};

} // namespace

LightingManager* LightingManager::Instance() { return instance.get(); }

void LightingManager::Awake() {
    instance = this;
    currentDate = engine::DeviceClock::Now();
}

void LightingManager::Start() {
    if (engine::Material* sky = Sky()) {
        const std::shared_ptr<engine::Material>& owned = engine::RenderSettings::Get().skybox;
        if (skyBase.sky.lock() != owned) skyBase = {owned, sky->GetFloat(Exposure)};
        sky->SetFloat(Exposure, skyBase.exposure * exposureFactor);
    }

    LevelIndex = DayNumbers.Read(SharedPref::DayNumber, 1);
    engine::Log::Error("Day is" + std::to_string(LevelIndex));
    if (engine::Text* day = DayNumber.get()) day->text = SheetText::Show("DAY : {0}", {std::to_string(LevelIndex)});
    engine::Log::Error("Day is 000" + std::to_string(LevelIndex));

    if (engine::Text* date = Date_Text.get()) {
        if (auto* anim = date->GetComponent<WordByWordText>()) {
            anim->fullText = FormatDate(currentDate, SavedLanguage());
            anim->StartTextAnim();
        } else {
            date->text = FormatDate(currentDate, SavedLanguage());
        }
    }
}

void LightingManager::Update() {
    // Once the next day is asked for, the old day's time (still past its end) must not close the
    // shop again in the frames the reload takes.
    if (!Preset || CanStart || leaving_) return;

    // A step that reaches the day's end ends it, even one long enough to pass midnight: the
    // time then holds at the end instead of wrapping into a day that never ends.
    const float advanced = TimeOfDay + engine::Time::deltaTime() * daytimeFactor;
    // True only on the step that crosses the end. With EndOfDay at 20, going from 19.9 to 20.1
    // ends the day at 20.1, while a long step from 19 to 25 is held at 20.
    const bool ends = TimeOfDay < EndOfDay && advanced >= EndOfDay;
    if (ends && advanced >= 24.0f) {
        TimeOfDay = EndOfDay;
    } else {
        TimeOfDay = std::fmod(advanced, 24.0f);
        // fmod keeps the sign of its first argument, so a time running backwards needs this: -1
        // becomes 23.
        if (TimeOfDay < 0.0f) TimeOfDay += 24.0f;
    }
    const float t = TimeOfDay / 24.0f;

    // Needs the settled time, because it reads TimeOfDay as well as t.
    ApplyLighting(t);
    // The second test also ends a day whose time was already past the end. EndTheDay sets
    // CanStart, so this runs once a day, and the sky and clock below still get their final values.
    if (ends || TimeOfDay >= EndOfDay) EndTheDay();

    const float clamped = std::clamp(t, 0.0f, 1.0f);
    // Fades from maxExposure at time 0 towards minExposure at 24: with 1.0 and 0.2, time 12 gives
    // 0.6.
    if (engine::Material* sky = Sky()) sky->SetFloat(Exposure, maxExposure + clamped * (minExposure - maxExposure));
    if (engine::Text* clock = timeText.get()) clock->text = ClockText(TimeOfDay);
}

void LightingManager::ApplyLighting(float t) {
    engine::RenderSettings::Get().ambientLight = Preset->AmbientColor.Evaluate(t);
    const bool evening = TimeOfDay >= Evening;
    SetStoreLights(evening);
    if (engine::Light* sun = DirectionalLight.get()) {
        sun->color = Preset->DirectionalColor.Evaluate(t);
        // The sun stands still until evening, then its pitch follows the time: at 18, t is 0.75
        // and the pitch is 180 degrees.
        sun->transform()->SetLocalEulerAngles(evening ? engine::Vector3(t * 360.0f - 90.0f, 60.0f, 0.0f)
                                                      : engine::Vector3(60.0f, 60.0f, 0.0f));
    }
}

void LightingManager::EndTheDay() {
    GameManager* manager = GameManager::Instance();
    if (engine::Button* button = NextDayButton(manager ? manager->nextDayBtn.get() : nullptr)) {
        // Clears earlier listeners so that one press runs GoNextday once; listeners added
        // elsewhere go too.
        button->onClick.RemoveAllListeners();
        // The listener can outlive this manager, so it holds a Ref that turns null and not a bare
        // pointer.
        engine::Ref<LightingManager> self = this;
        button->onClick.AddListener([self] {
            if (LightingManager* day = self.get()) day->GoNextday();
        });
    }
    if (manager) manager->OpenCloseShop(false);
    engine::Log::Error(" Day Off    False");

    // The counter offers the button once it is free; without a counter the day offers it itself.
    CheckoutHandler* checkout = manager ? manager->checkoutHandler.get() : nullptr;
    if (checkout && checkout->gameObject()->activeInHierarchy()) checkout->StartCoroutine(checkout->DelayOnNextdayBtn());
    else if (checkout) checkout->StartAsync(checkout->DelayOnNextdayBtn());
    else StartAsync(OfferNextDayLater());
    CanStart = true;
}

engine::Task LightingManager::OfferNextDayLater() {
    co_await engine::WaitForSeconds{4.0f};
    GameManager* manager = GameManager::Instance();
    // Checked after the wait, since the day may have been left or the manager destroyed in those
    // four seconds.
    if (CanStart && manager && manager->nextDayBtn) manager->nextDayBtn->SetActive(true);
}

void LightingManager::GoNextday() {
    if (!CanStart) return;
    SetStoreLights(false);
    GameManager* manager = GameManager::Instance();
    if (manager) manager->OpenCloseShop(true);
    CanStart = false;
    leaving_ = true;
    if (manager && manager->nextDayBtn) manager->nextDayBtn->SetActive(false);
    if (LevelIndex < DayNumbers.highest) ++LevelIndex;
    engine::Prefs::SetInt(SharedPref::DayNumber, LevelIndex);
    if (UIHandler* hud = uiHander.get()) hud->Restart();
    else engine::Log::Error("LightingManager: no HUD to reload the store for day " + std::to_string(LevelIndex));
}

std::string LightingManager::ClockText(float timeOfDay) {
    const float t = std::clamp(timeOfDay / 24.0f, 0.0f, 1.0f);
    const float h = 10.0f + t * 10.0f;
    const int hour = static_cast<int>(std::floor(h));
    const int minute = static_cast<int>(std::floor((h - static_cast<float>(hour)) * 60.0f));
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d ", twelve, minute);
    return SheetText::Show("Time : {0}", {buffer + SheetText::Logical(hour > 11 ? "PM" : "AM")});
}

std::string LightingManager::FormatDate(const engine::LocalDateTime& date, CurrentLanguage language) {
    const auto& months = language == CurrentLanguage::Arabic       ? ArabicMonths
                         : language == CurrentLanguage::Portuguese ? PortugueseMonths
                                                                   : EnglishMonths;
    char day[8];
    std::snprintf(day, sizeof day, "%02d", date.day);
    const std::size_t month = static_cast<std::size_t>(std::clamp(date.month, 1, 12) - 1);
    const std::string text = std::string(day) + " " + months[month] + " " + std::to_string(date.year);
    return language == CurrentLanguage::Arabic ? engine::ArabicShaper::Shape(text) : text;
}

} // namespace game
