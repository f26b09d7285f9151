#pragma once

#include "engine/core/Math.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Component;
class Engine;
class EngineService;
class EventSystem;
class GameObject;
} // namespace engine

namespace app {

/// A widget on a screen canvas that a finger could press now, and where.
struct PressableWidget {
    engine::GameObject* object = nullptr;
    engine::Component* handler = nullptr; ///< what a press there reaches
    engine::Vector2 pixel{0.0f};          ///< a point of it that nothing covers
};

/// Every widget that takes a press now: active, visible, interactable, and reached by a touch
/// somewhere inside its rectangle (nothing lies over that point), in the canvases' draw order;
/// the first `limit` of them.
std::vector<PressableWidget> PressableWidgets(engine::EventSystem& events, std::size_t limit = SIZE_MAX);

/// The object's names from its root, joined by '/' (a playtest PATH).
std::string ObjectPath(const engine::GameObject* object);

/// The first object a playtest PATH names, inactive ones included, or null.
engine::GameObject* FindObjectAtPath(const std::string& path);
/// The same, among `engine`'s scenes.
engine::GameObject* FindObjectAtPath(engine::Engine& engine, std::string_view path);

} // namespace app
