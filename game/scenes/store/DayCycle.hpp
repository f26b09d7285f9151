#pragma once

#include "game/scenes/StoreContent.hpp"

#include <array>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Text;
class Transform;
} // namespace engine

namespace game {
class LightingManager;
class UIHandler;
} // namespace game

namespace game::scene {

/// What a designer tunes of the working day (content/daycycle.json).
struct DayCycleSettings {
    /// A newcomer's first day: the tutorial at a newcomer's pace, then some six minutes of selling
    /// (content/economy.md).
    static constexpr float DefaultDayLengthSeconds = 1020.0f;
    float dayLengthSeconds = DefaultDayLengthSeconds; ///< real seconds from the opening hour to the day's end
    float startTimeOfDay = 0.0f;     ///< internal hour each day starts at (0 reads 10:00 AM)
    float exposureFactor = 1.0f;
    float minExposure = 0.5f;
    float maxExposure = 2.0f;
    /// Colour keys over the day: time 0..1 and red, green, blue. Empty: the built-in ones.
    std::vector<std::array<float, 4>> ambient, sun;

    /// Internal hours a second of game time that end the day after dayLengthSeconds.
    float DaytimeFactor() const;
};

/// Reads content/daycycle.json over the defaults above; logs an error and keeps the defaults
/// for what it cannot read.
DayCycleSettings LoadDayCycleSettings(const std::string& folder = ContentFolder());

/// The day cycle's objects in the store.
struct DayCycle {
    LightingManager* manager = nullptr; ///< "Day Cycle", with its sun "Day Cycle/Sun"
    engine::GameObject* shopLight = nullptr; ///< "Store Lights": the ceiling lamps, on in the evening
    engine::Text* clock = nullptr;      ///< "HUD/Day Panel/Time"
    engine::Text* day = nullptr;        ///< "HUD/Day Panel/Day"
    engine::Text* date = nullptr;       ///< "HUD/Day Panel/Date", revealed letter by letter
};

/// Builds the day cycle, its sun and the store's lamps under a ceiling of `layout`.
DayCycle BuildDayCycle(const StoreLayout& layout, const DayCycleSettings& settings = LoadDayCycleSettings());

/// Adds the day's clock, number and date to the HUD under `hudRoot` and hands them to the manager.
void BuildDayCycleHud(DayCycle& day, engine::Transform* hudRoot);

/// Gives the manager the HUD that reloads the store for the next day.
void WireDayCycle(DayCycle& day, UIHandler* hud);

} // namespace game::scene
