#include "game/scenes/store/DayCycle.hpp"

#include "engine/core/Log.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/guidance/WordByWordText.hpp"
#include "game/progression/LightingManager.hpp"
#include "game/scenes/JsonFields.hpp"
#include "game/scenes/Primitives.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>

namespace game::scene {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::RectSpec;
using engine::TextAnchor;
namespace ui = engine::UiBuilder;

namespace {

using nlohmann::json;
using json_fields::Read;

/// Colour keys a gradient takes at most; more would only slow every evaluation of the day's colours.
constexpr std::size_t MaxColourKeys = 16;

// A list of [time, r, g, b]; a malformed key is skipped with an error.
void ReadKeys(const json& doc, const json_fields::Place& at, const char* key, std::vector<std::array<float, 4>>& out) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_array()) return;
    json_fields::ListFits(at, key, it->size(), MaxColourKeys);
    for (const json& k : *it) {
        if (out.size() == MaxColourKeys) break;
        bool good = k.is_array() && k.size() == 4;
        for (std::size_t i = 0; good && i < 4; ++i) good = k[i].is_number();
        if (!good) {
            engine::Log::Error(std::string("Day cycle: a colour key of \"") + key + "\" is not [time, r, g, b]; skipped");
            continue;
        }
        out.push_back({k[0].get<float>(), k[1].get<float>(), k[2].get<float>(), k[3].get<float>()});
    }
}

engine::Gradient ToGradient(const std::vector<std::array<float, 4>>& keys) {
    engine::Gradient gradient;
    std::vector<engine::GradientColorKey> colors;
    // The time comes first in the file's key but last in GradientColorKey: {0.5, 0.6, 0.6, 0.62}
    // becomes the colour (0.6, 0.6, 0.62) at time 0.5.
    for (const auto& k : keys) colors.push_back({Color(k[1], k[2], k[3], 1.0f), k[0]});
    gradient.SetKeys(std::move(colors), {});
    return gradient;
}

// Built-in colours: a bright morning, a warm late afternoon, a dark blue evening.
const std::vector<std::array<float, 4>> DefaultAmbient = {
    {0.0f, 0.55f, 0.55f, 0.58f}, {0.5f, 0.6f, 0.6f, 0.62f}, {0.72f, 0.55f, 0.47f, 0.42f},
    {0.8f, 0.3f, 0.26f, 0.32f},  {1.0f, 0.14f, 0.14f, 0.22f}};
// Times are fractions of 24 hours: the orange key at 0.72 falls at about 17:17, and the dim red
// one at 0.8 at 19:12.
const std::vector<std::array<float, 4>> DefaultSun = {
    {0.0f, 1.0f, 0.96f, 0.88f}, {0.6f, 1.0f, 0.93f, 0.8f}, {0.72f, 1.0f, 0.62f, 0.36f},
    {0.8f, 0.6f, 0.32f, 0.26f}, {1.0f, 0.15f, 0.12f, 0.2f}};

// y is measured from the parent's top edge, so rows further down have a more negative y.
engine::Text* Label(const std::string& name, engine::Transform* parent, float y, float height, int size,
                    Color color) {
    engine::Text* label =
        ui::MakeText(name, parent, RectSpec::At({0.0f, 1.0f}, {16.0f, y}, {300.0f, height}), "", size,
                     TextAnchor::MiddleLeft);
    label->color = color;
    label->raycastTarget = false;
    return label;
}

} // namespace

// Game hours that pass per real second. Zero stands for a day that cannot end, and also keeps a
// zero length from being divided by; LoadDayCycleSettings tests for it.
float DayCycleSettings::DaytimeFactor() const {
    const float hours = LightingManager::EndOfDay - startTimeOfDay;
    return dayLengthSeconds > 0.0f && hours > 0.0f ? hours / dayLengthSeconds : 0.0f;
}

DayCycleSettings LoadDayCycleSettings(const std::string& folder) {
    DayCycleSettings settings;
    const std::string path = folder + "/daycycle.json";
    std::ifstream in(path, std::ios::binary);
    json doc = in ? json::parse(in, nullptr, false) : json();
    if (!in || doc.is_discarded() || !doc.is_object()) {
        engine::Log::Error("Day cycle: cannot read " + path + "; the day runs on its defaults");
    } else {
        Read(doc, "dayLengthSeconds", settings.dayLengthSeconds);
        Read(doc, "startTimeOfDay", settings.startTimeOfDay);
        Read(doc, "exposureFactor", settings.exposureFactor);
        Read(doc, "minExposure", settings.minExposure);
        Read(doc, "maxExposure", settings.maxExposure);
        const json_fields::Place at{path, ""};
        ReadKeys(doc, at, "ambient", settings.ambient);
        ReadKeys(doc, at, "sun", settings.sun);
    }
    // A day that could never end (no length, or starting past its end) is refused for the default.
    if (settings.DaytimeFactor() <= 0.0f) {
        engine::Log::Error("Day cycle: a day of " + std::to_string(settings.dayLengthSeconds) + " s from hour " +
                           std::to_string(settings.startTimeOfDay) + " never ends; using " +
                           std::to_string(static_cast<int>(DayCycleSettings::DefaultDayLengthSeconds)) +
                           " s from hour 0");
        settings.dayLengthSeconds = DayCycleSettings::DefaultDayLengthSeconds;
        settings.startTimeOfDay = 0.0f;
    }
    if (settings.ambient.empty()) settings.ambient = DefaultAmbient;
    if (settings.sun.empty()) settings.sun = DefaultSun;
    return settings;
}

DayCycle BuildDayCycle(const StoreLayout& layout, const DayCycleSettings& settings) {
    engine::RenderSettings& render = engine::RenderSettings::Get();
    // The render settings are shared, so they are reset before this scene writes its own ambient
    // light to them.
    render.Reset();
    auto preset = std::make_shared<LightingPreset>();
    preset->AmbientColor = ToGradient(settings.ambient);
    preset->DirectionalColor = ToGradient(settings.sun);
    preset->FogColor = ToGradient(settings.ambient);
    // The gradient runs from 0 to 1 over 24 hours, so hour 18 is looked up at 0.75.
    render.ambientLight = preset->AmbientColor.Evaluate(settings.startTimeOfDay / 24.0f);

    DayCycle day;
    GameObject* root = GameObject::Create("Day Cycle");
    day.manager = root->AddComponent<LightingManager>();
    GameObject* sunObject = MakeNode("Sun", root->transform(), {0.0f, 10.0f, 0.0f}, {60.0f, 60.0f, 0.0f});
    auto* sun = sunObject->AddComponent<engine::Light>();
    sun->type = engine::Light::Type::Directional;
    sun->color = preset->DirectionalColor.Evaluate(settings.startTimeOfDay / 24.0f);
    sun->intensity = 0.8f;

    LightingManager& m = *day.manager;
    m.DirectionalLight = sun;
    m.Preset = preset;
    m.daytimeFactor = settings.DaytimeFactor();
    m.exposureFactor = settings.exposureFactor;
    m.TimeOfDay = settings.startTimeOfDay;
    m.minExposure = settings.minExposure;
    m.maxExposure = settings.maxExposure;

    // The fittings hang there all day; their lights ("Store Lights", what the manager switches)
    // start off, as the day opens in daylight.
    GameObject* fittings = GameObject::Create("Store Lamps");
    // A separate root from the fittings, so switching the lights off leaves the housings visible.
    day.shopLight = GameObject::Create("Store Lights");
    const Material housing = Material::Colored({0.8f, 0.8f, 0.78f, 1.0f});
    Material glow = Material::Colored({1.0f, 1.0f, 0.95f, 1.0f});
    glow.unlit = true;
    int n = 0;
    // Three columns by two rows: a store 12 wide and 10 deep gets lamps at x -4, 0 and 4, and z 3
    // and 7.5. Each name is used twice, once under each root.
    for (float x : {-layout.width / 3.0f, 0.0f, layout.width / 3.0f}) {
        for (float z : {layout.depth * 0.3f, layout.depth * 0.75f}) {
            const std::string name = "Lamp" + std::to_string(++n);
            const engine::Vector3 at{x, layout.wallHeight - 0.15f, z};
            GameObject* fitting = MakeNode(name, fittings->transform(), at);
            MakeSolid("Panel", fitting->transform(), Mesh::Box({1.2f, 0.04f, 0.3f}), housing, {0.0f, 0.1f, 0.0f});
            GameObject* lamp = MakeNode(name, day.shopLight->transform(), at);
            auto* point = lamp->AddComponent<engine::Light>();
            point->color = Color(1.0f, 0.94f, 0.82f, 1.0f);
            point->intensity = 0.9f;
            point->range = 8.0f;
            // Slightly thicker than the housing panel at the same spot (0.045 against 0.04), so
            // the lit faces do not coincide with the panel's and flicker; it is also a little
            // smaller, leaving a rim.
            MakeSolid("Glow", lamp->transform(), Mesh::Box({1.18f, 0.045f, 0.28f}), glow, {0.0f, 0.1f, 0.0f});
        }
    }
    // A configured start at or after Evening opens the store with its lamps already lit.
    day.shopLight->SetActive(settings.startTimeOfDay >= LightingManager::Evening);
    return day;
}

void BuildDayCycleHud(DayCycle& day, engine::Transform* hudRoot) {
    // Left, under the counters: out of the way of the banners and the look area's middle.
    engine::Image* panel = ui::MakePanel("Day Panel", hudRoot, RectSpec::At({0.0f, 1.0f}, {20.0f, -230.0f}, {330.0f, 150.0f}),
                                         {0.0f, 0.0f, 0.0f, 0.45f});
    panel->raycastTarget = false;
    engine::Transform* root = panel->transform();
    // Drawn with the counters, under every panel and popup that opens over the screen.
    if (engine::Transform* bar = hudRoot->Find("Top Bar")) root->SetSiblingIndex(bar->GetSiblingIndex() + 1);
    // Rows are 44 high and placed 46 apart, so the three fit the panel's 150.
    day.day = Label("Day", root, -6.0f, 44.0f, 34, {1.0f, 0.85f, 0.3f, 1.0f});
    day.clock = Label("Time", root, -52.0f, 44.0f, 30, {1.0f, 1.0f, 1.0f, 1.0f});
    day.date = Label("Date", root, -98.0f, 44.0f, 28, {0.75f, 0.85f, 1.0f, 1.0f});
    auto* anim = day.date->gameObject()->AddComponent<WordByWordText>();
    anim->uiText = day.date;

    if (LightingManager* m = day.manager) {
        m->timeText = day.clock;
        m->DayNumber = day.day;
        m->Date_Text = day.date;
        // Fills the clock at once with the starting hour; the day and date labels stay empty here.
        day.clock->text = LightingManager::ClockText(m->TimeOfDay);
    }
}

void WireDayCycle(DayCycle& day, UIHandler* hud) {
    // Does nothing when the DayCycle has no manager.
    if (day.manager) day.manager->uiHander = hud;
}

} // namespace game::scene
