#include "app/PlaytestDriver.hpp"

#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Slider.hpp"

namespace app::playtest {

using namespace engine;

Task Driver::PlayPress(const Command& c) { co_await Press(c.path, 0.0); }

Task Driver::PlayHold(const Command& c) { co_await Press(c.path, c.seconds); }

Task Driver::Press(const std::string& path, double holdSeconds) {
    GameObject* object = RequireActive(path);
    const Vector2 at = PressableAt(path, object);
    input_.QueueTouch(TapFinger, TouchPhase::Began, at);
    if (holdSeconds > 0.0) co_await RunFor(holdSeconds);
    input_.QueueTouch(TapFinger, TouchPhase::Ended, at);
    co_await Settle();
}

Task Driver::PlayTap(const Command& c) {
    const std::string& path = c.path;
    GameObject* object = RequireActive(path);
    Vector2 at{0.0f};
    if (auto* rect = object->GetComponent<RectTransform>();
        rect && rect->canvas() && rect->canvas()->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) {
        at = rect->ScreenRect().center();
    } else {
        Camera* camera = Camera::main();
        if (!camera) Fail("no camera to tap through");
        const Vector3 screen = camera->WorldToScreenPoint(Centre(object));
        if (screen.z <= camera->nearClipPlane) Fail(path + " is behind the camera");
        at = Vector2{screen.x, screen.y};
    }
    if (at.x < 0.0f || at.y < 0.0f || at.x > static_cast<float>(Screen::width()) ||
        at.y > static_cast<float>(Screen::height()))
        Fail(path + " is off the screen (at " + FormatNumber(at.x) + ", " + FormatNumber(at.y) + ")");
    input_.QueueTouch(TapFinger, TouchPhase::Began, at);
    input_.QueueTouch(TapFinger, TouchPhase::Ended, at);
    co_await Settle();
}

Task Driver::PlaySlide(const Command& c) {
    const std::string& path = c.path;
    const std::vector<float>& fractions = c.fractions;
    GameObject* object = RequireActive(path);
    auto* slider = object->GetComponent<Slider>();
    if (!slider) Fail(path + " is not a slider");
    PressableAt(path, object); // shown, interactable and not covered
    const RectTransform* track = slider->handleRect ? slider->handleRect->parentRect() : nullptr;
    if (!track) track = object->GetComponent<RectTransform>();
    const Rect r = track->ScreenRect();
    auto at = [&](float fraction) { return Vector2{r.x + r.width * fraction, r.y + r.height * 0.5f}; };
    // Down at the first point, then one move a frame: each move is one change of the value.
    input_.QueueTouch(TapFinger, TouchPhase::Began, at(fractions.front()));
    co_await Settle();
    for (std::size_t i = 1; i < fractions.size(); ++i) {
        input_.QueueTouch(TapFinger, TouchPhase::Moved, at(fractions[i]));
        co_await Settle();
    }
    input_.QueueTouch(TapFinger, TouchPhase::Ended, at(fractions.back()));
    co_await Settle();
}

Task Driver::PlayType(const Command& c) {
    const std::string& path = c.path;
    GameObject* object = RequireActive(path);
    auto* field = object->GetComponent<InputField>();
    if (!field) Fail(path + " is not an input field");
    const Vector2 at = PressableAt(path, object);
    input_.QueueTouch(TapFinger, TouchPhase::Began, at);
    input_.QueueTouch(TapFinger, TouchPhase::Ended, at);
    co_await Settle();
    if (events_.focusedInputField() != field) Fail(path + " did not take the focus");
    input_.QueueText(c.text);
    input_.QueueKey(Key::Return, true);
    input_.QueueKey(Key::Return, false);
    co_await Settle();
}

Vector2 Driver::PressableAt(const std::string& path, GameObject* object) {
    auto* rect = object->GetComponent<RectTransform>();
    if (!rect) Fail(path + " is not a UI widget (no RectTransform)");
    const Canvas* canvas = rect->canvas();
    if (!canvas || canvas->renderMode != Canvas::RenderMode::ScreenSpaceOverlay)
        Fail(path + " is not on a screen canvas");
    if (CanvasGroup::StateAt(object).alpha <= 0.0f) Fail(path + " is not visible (its canvas group alpha is 0)");
    if (auto* selectable = object->GetComponent<Selectable>(); selectable && !selectable->IsInteractable())
        Fail(path + " is not interactable");
    Component* handler = EventSystem::FindHandler(object);
    if (!handler) Fail(path + " takes no pointer input");
    std::string onTop;
    const auto at = FindPressPoint(*rect, handler, onTop);
    if (!at) Fail(path + " cannot be reached: covered by " + onTop);
    return *at;
}

} // namespace app::playtest
