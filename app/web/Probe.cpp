// What the browser tests read of the running game, without touching it: the scene up, whether
// objects are active, the text they show, where they stand and face and the box their colliders
// fill and where that shows through the main camera, where a finger would press a widget (CSS pixels of the page), saved values, and the
// player's view: where its camera looks, how far a look drag turns it and how far the stick
// reaches. The page offers it as
// Module.probe({paths: [...], keys: [...]}); the taps themselves go through the page's real
// touch events.

#include "app/web/Probe.hpp"

#include "app/PressableWidgets.hpp"

#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Text.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

EM_JS(void, InstallProbe, (), {
    Module['probe'] = function(question) {
        var asked = allocateUTF8(JSON.stringify(question || {}));
        var answer = Module['_supermarket_probe'](asked);
        _free(asked);
        var text = UTF8ToString(answer);
        _free(answer);
        return JSON.parse(text);
    };
});

nlohmann::json Probe(const nlohmann::json& question) {
    nlohmann::json answer = nlohmann::json::object();
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return answer;
    const engine::Scene* scene = engine::SceneManager::GetActiveScene();
    answer["scene"] = scene ? scene->name() : "";
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const float sx = static_cast<float>(cssWidth) / static_cast<float>(std::max(1, engine::Screen::width()));
    const float sy = static_cast<float>(cssHeight) / static_cast<float>(std::max(1, engine::Screen::height()));
    std::vector<app::PressableWidget> pressable;
    bool listed = false;
    nlohmann::json objects = nlohmann::json::object();
    for (const auto& item : question.value("paths", nlohmann::json::array())) {
        if (!item.is_string()) continue;
        const std::string path = item.get<std::string>();
        nlohmann::json found = {{"active", false}, {"press", nullptr}, {"text", nullptr}};
        if (engine::GameObject* object = app::FindObjectAtPath(path)) {
            found["active"] = object->activeInHierarchy();
            if (const auto* text = object->GetComponentInChildren<engine::Text>(true)) found["text"] = text->text;
            const engine::Vector3 at = object->transform()->position();
            const engine::Vector3 facing = object->transform()->forward();
            found["position"] = {at.x, at.y, at.z};
            found["forward"] = {facing.x, facing.y, facing.z};
            std::optional<engine::Bounds> box;
            for (engine::Collider* collider : object->GetComponentsInChildren<engine::Collider>()) {
                if (!collider->isActiveAndEnabled()) continue;
                const engine::Bounds b = collider->bounds();
                if (!box) {
                    box = b;
                } else {
                    box->Encapsulate(b.min());
                    box->Encapsulate(b.max());
                }
            }
            if (box) {
                const engine::Vector3 lo = box->min(), hi = box->max();
                found["bounds"] = {{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}};
            } else {
                found["bounds"] = nullptr;
            }
            // Where its middle shows through the main camera, when in front of it: a tap's point.
            found["seen"] = nullptr;
            if (engine::Camera* camera = engine::Camera::main()) {
                const engine::Vector3 p = camera->WorldToScreenPoint(box ? box->center : at);
                if (p.z > camera->nearClipPlane)
                    found["seen"] = {p.x * sx, (static_cast<float>(engine::Screen::height()) - p.y) * sy};
            }
            if (!listed) {
                pressable = app::PressableWidgets(engine->GetService<engine::EventSystem>());
                listed = true;
            }
            for (const app::PressableWidget& widget : pressable)
                if (widget.object == object) {
                    found["press"] = {widget.pixel.x * sx, (static_cast<float>(engine::Screen::height()) - widget.pixel.y) * sy};
                    break;
                }
        }
        objects[path] = std::move(found);
    }
    answer["objects"] = std::move(objects);
    nlohmann::json view = nullptr;
    if (auto* player = engine->FindObjectOfType<engine::FirstPersonController>()) {
        view = nlohmann::json::object();
        if (engine::Camera* camera = player->camera(); camera && camera->transform()) {
            const engine::Vector3 eye = camera->transform()->position();
            const engine::Vector3 looking = camera->transform()->forward();
            view["eye"] = {eye.x, eye.y, eye.z};
            view["forward"] = {looking.x, looking.y, looking.z};
        }
        const engine::Vector2 perPixel = player->LookDegreesPerPixel();
        view["degreesPerPixel"] = {perPixel.x / sx, perPixel.y / sy};
        if (engine::Joystick* stick = player->joystick.get(); stick && stick->isActiveAndEnabled())
            view["stickReach"] = stick->RangePixels() * sx;
    }
    answer["player"] = std::move(view);
    nlohmann::json keys = nlohmann::json::object();
    for (const auto& item : question.value("keys", nlohmann::json::array())) {
        if (!item.is_string()) continue;
        const std::string key = item.get<std::string>();
        const engine::StoreValue* value = engine::Prefs::Store().Find(key);
        if (!value) keys[key] = nullptr;
        else if (value->type == engine::StoreValueType::Int) keys[key] = value->intValue;
        else if (value->type == engine::StoreValueType::Float) keys[key] = value->floatValue;
        else keys[key] = value->stringValue;
    }
    answer["keys"] = std::move(keys);
    // Written in memory but not yet committed to the save file (a write after the frame's commit).
    answer["unsaved"] = engine::Prefs::Store().PendingCount();
    return answer;
}

} // namespace

void app::OfferProbe() { InstallProbe(); }

extern "C" EMSCRIPTEN_KEEPALIVE char* supermarket_probe(const char* question) {
    nlohmann::json answer;
    try {
        answer = Probe(nlohmann::json::parse(question));
    } catch (const std::exception& e) {
        answer = {{"error", e.what()}};
    }
    const std::string text = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}
