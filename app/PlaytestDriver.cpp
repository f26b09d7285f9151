#include "app/PlaytestDriver.hpp"

#include "app/Invariants.hpp"
#include "app/PressableWidgets.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"

#include <algorithm>
#include <exception>
#include <sstream>
#include <utility>

namespace app::playtest {

using namespace engine;

namespace {
constexpr int SettleFrameLimit = 30;
} // namespace

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string FormatNumber(double value) {
    std::ostringstream s;
    s << value;
    return s.str();
}

Driver::Driver(Engine& engine, PlaytestRecorder* recorder)
    : engine_(engine), input_(engine.GetService<InputSystem>()), events_(engine.GetService<EventSystem>()),
      recorder_(recorder) {
    // Scripts play as a player on a phone does: the touch controls are on screen from the start.
    input_.touchDevice = true;
}

Driver::~Driver() = default;

// --- Frames ---

// Every frame any command runs goes through here: the command waits until whoever steps the
// run (a loop, or the browser's frame callback) has run the frame.
Task Driver::Frame() {
    if (engine_.quitRequested()) Fail("the game quit");
    co_await FrameRun{*this};
    if (invariants_)
        if (const std::string& broken = invariants_->AfterFrame(); !broken.empty())
            Fail("frame " + std::to_string(invariants_->brokenFrame()) + ": " + broken);
}

bool Driver::RunWaitingFrame() {
    const std::coroutine_handle<> waiting = std::exchange(waiting_, {});
    if (!waiting) return false;
    engine_.Frame();
    detail::Resume(waiting);
    return true;
}

void Driver::RunNow(const Command& c) {
    auto played = Run(c).release();
    detail::Resume(played);
    while (!played.done() && RunWaitingFrame()) {
    }
    const std::exception_ptr error = played.promise().error;
    played.destroy();
    waiting_ = {};
    if (error) std::rethrow_exception(error);
}

Task Driver::RunFor(double seconds) {
    const double end = Now() + seconds;
    while (Now() < end - 1e-9) co_await Frame();
}

Task Driver::Settle() {
    for (int i = 0; i < SettleFrameLimit && input_.pendingEvents() > 0; ++i) co_await Frame();
    co_await Frame();
}

double Driver::Now() { return engine_.clock().NowSeconds(); }

// --- Finding things ---

GameObject* Driver::FindPath(std::string_view path) {
    // A path with an empty name in it (a leading, trailing or doubled slash) names nothing.
    if (path.empty() || path.front() == '/' || path.back() == '/' || path.find("//") != std::string_view::npos)
        return nullptr;
    return FindObjectAtPath(engine_, path);
}

GameObject* Driver::Require(const std::string& path) {
    GameObject* object = FindPath(path);
    if (!object) Fail("no object at " + path);
    return object;
}

GameObject* Driver::RequireActive(const std::string& path) {
    GameObject* object = Require(path);
    if (!object->activeInHierarchy()) Fail(path + " is not active");
    return object;
}

FirstPersonController& Driver::RequirePlayer() {
    auto* player = engine_.FindObjectOfType<FirstPersonController>();
    if (!player) Fail("no player: no active object has a FirstPersonController");
    return *player;
}

Vector3 Driver::Centre(GameObject* object) {
    std::optional<Bounds> box;
    for (Collider* collider : object->GetComponentsInChildren<Collider>()) {
        if (!collider->isActiveAndEnabled()) continue;
        const Bounds b = collider->bounds();
        if (!box) {
            box = b;
        } else {
            box->Encapsulate(b.min());
            box->Encapsulate(b.max());
        }
    }
    return box ? box->center : object->transform()->position();
}

std::optional<Vector2> Driver::FindPressPoint(RectTransform& rect, Component* handler, std::string& onTop) {
    const Rect r = rect.ScreenRect();
    const Rect screen{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    std::vector<Vector2> candidates{r.center()};
    for (float fy : {0.5f, 0.25f, 0.75f, 0.1f, 0.9f})
        for (float fx : {0.5f, 0.25f, 0.75f, 0.1f, 0.9f}) candidates.push_back({r.x + r.width * fx, r.y + r.height * fy});
    onTop.clear();
    for (const Vector2 p : candidates) {
        if (!screen.Contains(p)) continue;
        Component* hit = events_.RaycastTop(p);
        Component* reached = hit ? EventSystem::FindHandler(hit->gameObject()) : nullptr;
        if (reached && reached == handler) return p;
        if (onTop.empty()) onTop = hit ? hit->gameObject()->name : "nothing that takes input";
    }
    if (onTop.empty()) onTop = "the edge of the screen (it lies off screen)";
    return std::nullopt;
}

} // namespace app::playtest
