#include "app/PressableWidgets.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/PointerHandler.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"

#include <algorithm>

namespace app {

namespace {

using namespace engine;

/// The handler on the object itself, when it has one that is on.
Component* OwnHandler(GameObject* object) {
    for (const auto& component : object->components())
        if (!component->IsDestroyed() && component->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(component.get()))
            return component.get();
    return nullptr;
}

void Collect(EventSystem& events, GameObject* object, const Rect& screen, std::vector<PressableWidget>& out,
             std::size_t limit) {
    if (out.size() >= limit || !object->activeInHierarchy()) return;
    if (Component* handler = OwnHandler(object)) {
        const GroupState group = CanvasGroup::StateAt(object);
        auto* selectable = dynamic_cast<Selectable*>(handler);
        auto* rect = object->GetComponent<RectTransform>();
        if (rect && group.TakesInput() && (selectable ? selectable->IsInteractable() : group.interactable)) {
            const Rect r = rect->ScreenRect();
            for (const Vector2 f : {Vector2{0.5f, 0.5f}, Vector2{0.25f, 0.5f}, Vector2{0.75f, 0.5f}, Vector2{0.5f, 0.25f},
                                    Vector2{0.5f, 0.75f}}) {
                const Vector2 p{r.x + r.width * f.x, r.y + r.height * f.y};
                if (!screen.Contains(p)) continue;
                Component* hit = events.RaycastTop(p);
                if (hit && EventSystem::FindHandler(hit->gameObject()) == handler) {
                    out.push_back({object, handler, p});
                    break;
                }
            }
        }
    }
    for (Transform* child : object->transform()->children())
        if (!child->gameObject()->IsDestroyed()) Collect(events, child->gameObject(), screen, out, limit);
}

GameObject* Descend(GameObject* object, const std::vector<std::string_view>& names, std::size_t index) {
    if (index == names.size()) return object;
    for (Transform* child : object->transform()->children()) {
        GameObject* go = child->gameObject();
        if (go->IsDestroyed() || go->name != names[index]) continue;
        if (GameObject* found = Descend(go, names, index + 1)) return found;
    }
    return nullptr;
}

} // namespace

std::vector<PressableWidget> PressableWidgets(EventSystem& events, std::size_t limit) {
    std::vector<PressableWidget> found;
    const Rect screen{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    for (Canvas* canvas : Canvas::AllInDrawOrder())
        if (canvas->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) Collect(events, canvas->gameObject(), screen, found, limit);
    return found;
}

std::string ObjectPath(const GameObject* object) {
    std::string path;
    for (const Transform* t = object->transform(); t; t = t->parent())
        path = path.empty() ? t->gameObject()->name : t->gameObject()->name + "/" + path;
    return path;
}

GameObject* FindObjectAtPath(const std::string& path) {
    Engine* engine = Engine::Current();
    return engine ? FindObjectAtPath(*engine, path) : nullptr;
}

GameObject* FindObjectAtPath(Engine& engine, std::string_view text) {
    std::vector<std::string_view> names;
    for (std::size_t start = 0;;) {
        const std::size_t slash = text.find('/', start);
        names.push_back(text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    GameObject* found = nullptr;
    engine.ForEachRoot([&](GameObject* root) {
        if (!found && root->name == names[0]) found = Descend(root, names, 1);
    });
    return found;
}

} // namespace app
