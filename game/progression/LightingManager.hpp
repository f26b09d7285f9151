#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/core/Task.hpp"
#include "engine/platform/DeviceClock.hpp"
#include "engine/platform/SaneRange.hpp"
#include "engine/render/Light.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/localisation/CurrentLanguage.hpp"
#include "game/progression/LightingPreset.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace game {

/// The working day: advances the time of day, colours the ambient light and the sun, fades the
/// sky, switches the store's lights on in the evening, shows the clock, day and date; at the
/// day's end closes the shop and offers the next-day button, which reloads the store.
class LightingManager : public engine::Component {
public:
    engine::Ref<engine::Light> DirectionalLight;  ///< the sun; may be absent
    std::shared_ptr<const LightingPreset> Preset; ///< null: the day does not run
    float daytimeFactor = 0.0f;   ///< internal hours per second of game time
    float exposureFactor = 1.0f;  ///< applied once to the sky's own exposure at scene start
    float NextdayDelaytime = 0.0f; ///< kept for scene data; unused
    float TimeOfDay = 0.0f;       ///< internal hours, 0..24; the scene's value is where each day starts
    float minExposure = 0.5f;     ///< sky exposure at the end of the internal day
    float maxExposure = 2.0f;     ///< sky exposure at its start
    float timeToComplete = 0.0f;  ///< kept for scene data; unused
    bool timeEnded = false;       ///< kept for scene data; unused
    engine::Ref<engine::Text> timeText; ///< the clock; may be absent
    float adjustmentSpeed = 0.1f; ///< kept for scene data; unused
    engine::LocalDateTime currentDate; ///< the device's date when created
    engine::Ref<engine::Text> DayNumber; ///< "DAY : n"
    engine::Ref<engine::Text> Date_Text; ///< the date, revealed by its WordByWordText
    engine::Ref<UIHandler> uiHander;     ///< reloads the store for the next day
    bool CanStart = false; ///< the day is over: clock stopped, the next-day button may be offered

    FIELDS(DirectionalLight, Preset, daytimeFactor, exposureFactor, NextdayDelaytime, TimeOfDay, minExposure,
           maxExposure, timeToComplete, timeEnded, timeText, adjustmentSpeed, currentDate, DayNumber, Date_Text,
           uiHander, CanStart)

    /// The day number, read from the saved "DayNumber" (default 1) each time the store starts and
    /// saved when the next day begins.
    static inline std::int32_t LevelIndex = 1;
    /// The day numbers a save may hold; any other is refused for day 1.
    static constexpr engine::SaneRange<std::int32_t> DayNumbers{1, 1000000};

    /// Hour of the internal day at which it ends.
    static constexpr float EndOfDay = 23.5f;
    /// Hour from which the store's lights are on and the sun sinks.
    static constexpr float Evening = 18.0f;

    /// The scene's instance, registered when it is created; null when there is none.
    static LightingManager* Instance();

    /// Registers this as Instance() and reads the device's date.
    void Awake() override;
    /// Scales the sky's exposure, shows the saved day number and starts the date's reveal.
    void Start() override;
    /// Advances the day one frame: time, lights, sky, clock; ends the day at EndOfDay.
    void Update() override;

    /// The next-day button's action: opens the shop, counts and saves the day and reloads the store.
    /// Does nothing unless the day is over (a second tap before the reload counts no second day);
    /// from then on this day stands still until the store has reloaded.
    void GoNextday();

    /// "Time : hh:mm AM" for an internal time of day (10:00 AM at 0, 08:00 PM at 24).
    static std::string ClockText(float timeOfDay);
    /// `date` as "dd MMMM yyyy", the month named in `language` (English for a language without
    /// names); Arabic comes shaped for display.
    static std::string FormatDate(const engine::LocalDateTime& date, CurrentLanguage language);

private:
    bool leaving_ = false; ///< the next day is on its way: this day must not end again before the reload

    void ApplyLighting(float t);
    void EndTheDay();
    engine::Task OfferNextDayLater();
};

} // namespace game
