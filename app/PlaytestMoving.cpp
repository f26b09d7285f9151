#include "app/Playtest.hpp"
#include "app/PlaytestDriver.hpp"

#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/render/Outline.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/guidance/TutorialManager.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app::playtest {

using namespace engine;

namespace {

constexpr double AimTimeoutSec = 5.0;
constexpr int AimStrokesWithoutProgress = 8;
constexpr double WalkStuckSec = 2.0;     ///< no progress for this long fails a walk
constexpr float WalkProgressMetres = 0.05f;
/// How far from a pointer's tip, horizontally, a glowing object counts as the one it marks.
constexpr float PointerGlowReachMetres = 2.5f;

} // namespace

Task Driver::PlayAim(const Command& c) {
    GameObject* target = nullptr;
    if (c.path == TutorialPointerPath) {
        const std::vector<GameObject*> pointers = ShownPointers();
        if (pointers.empty()) Fail("aim " + c.path + ": the tutorial shows no pointer now");
        target = PointedAt(pointers.back());
    } else {
        target = RequireActive(c.path);
    }
    co_await Aim(c.path, target);
}

Task Driver::PlayWalk(const Command& c) {
    if (c.path == TutorialPointerPath) {
        const std::vector<GameObject*> pointers = ShownPointers();
        if (pointers.empty()) Fail("walk " + c.path + ": the tutorial shows no pointer now");
        const std::vector<Ref<GameObject>> kept(pointers.begin(), pointers.end());
        for (const Ref<GameObject>& pointer : kept) {
            if (!pointer) Fail("walk " + c.path + ": a pointer of the tutorial went away on the way");
            const std::string named = c.path + " (" + pointer->name + ")";
            co_await Walk(named, pointer.get());
        }
    } else {
        co_await Walk(c.path, RequireActive(c.path));
    }
}

Task Driver::PlayTurn(const Command& c) {
    FirstPersonController& player = RequirePlayer();
    const Vector2 perPixel = player.LookDegreesPerPixel();
    if (perPixel.x == 0.0f) Fail("turn: the view does not turn with the look input");
    const std::string path = "(turn)";
    co_await LookStroke(player, Vector2{c.floatValue / perPixel.x, 0.0f}, path);
}

Task Driver::Aim(const std::string& path, GameObject* target) {
    FirstPersonController& player = RequirePlayer();
    Camera* camera = player.camera();
    if (!camera) Fail("aim " + path + ": the player has no camera");
    const Ref<FirstPersonController> playerRef(&player);
    const Ref<Camera> cameraRef(camera);
    const Ref<GameObject> targetRef(target);
    const std::string targetName = target->name;
    const double deadline = Now() + AimTimeoutSec;
    float best = std::numeric_limits<float>::infinity();
    int strokesWithoutProgress = 0;
    for (;;) {
        if (!playerRef || !cameraRef) Fail("aim " + path + ": the player is gone");
        if (!targetRef) Fail("aim " + path + ": " + targetName + " is gone (destroyed while the view turned)");
        const Vector3 eye = camera->transform()->position();
        const Vector3 toTarget = Centre(target) - eye;
        if (glm::length(toTarget) < 1e-3f) Fail("aim " + path + ": the camera is at its centre");
        const Vector3 forward = glm::normalize(camera->transform()->forward());
        const Vector3 want = glm::normalize(toTarget);
        const float error = glm::degrees(std::acos(std::clamp(glm::dot(forward, want), -1.0f, 1.0f)));
        if (error <= PlaytestAimToleranceDeg) co_return;
        const std::string off = FormatNumber(std::round(error * 10.0f) / 10.0f);
        if (Now() >= deadline) Fail("aim " + path + ": the view is still " + off + " degrees off after " +
                                    FormatNumber(AimTimeoutSec) + " s");
        if (error < best - 0.01f) {
            best = error;
            strokesWithoutProgress = 0;
        } else if (++strokesWithoutProgress >= AimStrokesWithoutProgress) {
            Fail("aim " + path + ": the view does not turn any closer (" + off +
                 " degrees off; look switched off, input blocked or beyond the pitch limit)");
        }
        // Heading and pitch wanted against those of now; positive pitch looks down.
        const float yawNow = glm::degrees(std::atan2(forward.x, forward.z));
        const float yawWant = glm::degrees(std::atan2(want.x, want.z));
        const float pitchNow = -glm::degrees(std::asin(std::clamp(forward.y, -1.0f, 1.0f)));
        const float pitchWant = -glm::degrees(std::asin(std::clamp(want.y, -1.0f, 1.0f)));
        const Vector2 perPixel = player.LookDegreesPerPixel();
        Vector2 pixels{0.0f};
        if (perPixel.x != 0.0f) pixels.x = math::DeltaAngle(yawNow, yawWant) / perPixel.x;
        if (perPixel.y != 0.0f) pixels.y = (pitchNow - pitchWant) / perPixel.y;
        co_await LookStroke(player, pixels, path);
    }
}

Task Driver::Walk(const std::string& path, GameObject* target) {
    FirstPersonController& player = RequirePlayer();
    const Ref<FirstPersonController> playerRef(&player);
    const Ref<GameObject> targetRef(target); // a scene change or a used box may take it on the way
    const std::string targetName = target->name;
    Vector3 closest{0.0f};
    float distance = ReachDistance(player.transform()->position(), target, closest);
    if (distance <= PlaytestReachMetres) co_return;

    Joystick* stick = player.joystick.get();
    const bool useStick = stick && stick->isActiveAndEnabled();
    Vector2 fingerAt{0.0f};
    if (useStick) {
        auto* rect = stick->GetComponent<RectTransform>();
        std::string onTop;
        const auto at = rect ? FindPressPoint(*rect, stick, onTop) : std::nullopt;
        if (!at) Fail("walk " + path + ": the joystick cannot be reached: covered by " + (rect ? onTop : "nothing"));
        fingerAt = *at;
        input_.QueueTouch(StickFinger, TouchPhase::Began, fingerAt);
    }
    std::vector<Key> held;
    // Lets go of the stick and the keys; the caller settles the input next.
    auto release = [&] {
        if (useStick) input_.QueueTouch(StickFinger, TouchPhase::Ended, fingerAt);
        for (Key k : held) input_.QueueKey(k, false);
        held.clear();
    };

    const double started = Now();
    const double deadline = started + 3.0 * distance / std::max(player.moveSpeed, 0.1f) + 3.0;
    float best = distance;
    double lastProgress = started;
    while (distance > PlaytestReachMetres) {
        const std::string away = FormatNumber(std::round(distance * 100.0f) / 100.0f);
        if (!playerRef) Fail("walk " + path + ": the player is gone");
        if (Now() >= deadline) {
            release();
            co_await Settle();
            Fail("walk " + path + ": still " + away + " m away after " + FormatNumber(Now() - started) + " s");
        }
        if (Now() - lastProgress >= WalkStuckSec) {
            release();
            co_await Settle();
            Fail("walk " + path + ": the player does not get closer (" + away +
                 " m away; movement switched off, input blocked or something in the way)");
        }
        // Direction to the target in the body's frame: x right, y forward.
        const Vector3 position = player.transform()->position();
        Vector3 forward = player.transform()->forward();
        forward.y = 0.0f;
        forward = glm::length(forward) > 1e-5f ? glm::normalize(forward) : math::Forward;
        const Vector3 right{forward.z, 0.0f, -forward.x};
        Vector3 to = closest - position;
        to.y = 0.0f;
        Vector2 local{glm::dot(to, right), glm::dot(to, forward)};
        local = glm::length(local) > 1e-5f ? glm::normalize(local) : Vector2{0.0f, 1.0f};
        if (useStick) {
            fingerAt = stick->CenterPixel() + local * stick->RangePixels();
            input_.QueueTouch(StickFinger, TouchPhase::Moved, fingerAt);
        } else {
            constexpr float Lean = 0.38f; // about 22.5 degrees: eight headings from four keys
            std::vector<Key> want;
            if (local.y > Lean) want.push_back(Key::W);
            if (local.y < -Lean) want.push_back(Key::S);
            if (local.x > Lean) want.push_back(Key::D);
            if (local.x < -Lean) want.push_back(Key::A);
            for (Key k : held)
                if (std::find(want.begin(), want.end(), k) == want.end()) input_.QueueKey(k, false);
            for (Key k : want)
                if (std::find(held.begin(), held.end(), k) == held.end()) input_.QueueKey(k, true);
            held = want;
        }
        co_await Frame();
        if (!playerRef) Fail("walk " + path + ": the player is gone");
        if (!targetRef) {
            release();
            co_await Settle();
            Fail("walk " + path + ": " + targetName + " is gone (destroyed on the way)");
        }
        distance = ReachDistance(player.transform()->position(), target, closest);
        if (distance < best - WalkProgressMetres) {
            best = distance;
            lastProgress = Now();
        }
    }
    release();
    co_await Settle();
}

Task Driver::LookStroke(FirstPersonController& player, Vector2 pixels, const std::string& path) {
    const Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    // A stroke starts where the finger (or mouse) reaches the look input and stays on screen.
    Vector2 start = screen * 0.5f;
    TouchLookArea* area = player.lookArea.get();
    const bool touch = area && area->isActiveAndEnabled();
    if (touch) {
        auto* rect = area->GetComponent<RectTransform>();
        std::string onTop;
        const auto at = rect ? FindPressPoint(*rect, area, onTop) : std::nullopt;
        if (!at) Fail("aim " + path + ": the look area cannot be reached: covered by " + (rect ? onTop : "nothing"));
        start = *at;
    } else {
        // The right button looks around only when it goes down off the UI.
        std::optional<Vector2> free;
        for (float fy : {0.5f, 0.3f, 0.7f, 0.1f, 0.9f})
            for (float fx : {0.5f, 0.3f, 0.7f, 0.1f, 0.9f})
                if (!free && !events_.RaycastTop(screen * Vector2{fx, fy})) free = screen * Vector2{fx, fy};
        if (!free) Fail("aim " + path + ": the UI covers the screen, so the mouse cannot look around");
        start = *free;
    }
    // Keep the end on screen; later strokes do the rest.
    float scale = 1.0f;
    for (int axis = 0; axis < 2; ++axis) {
        if (pixels[axis] > 0.0f) scale = std::min(scale, (screen[axis] - 1.0f - start[axis]) / pixels[axis]);
        if (pixels[axis] < 0.0f) scale = std::min(scale, (1.0f - start[axis]) / pixels[axis]);
    }
    pixels *= std::max(scale, 0.0f);
    const Vector2 end = start + pixels;

    if (touch) {
        // Past the drag threshold first so that a small stroke still turns; the look area counts
        // the whole path from the press.
        const float threshold = events_.dragThresholdPixels + 2.0f;
        const Vector2 away = glm::length(pixels) > 1e-3f ? glm::normalize(pixels) : Vector2{1.0f, 0.0f};
        Vector2 kick = start + away * threshold;
        if (!Rect{0.0f, 0.0f, screen.x, screen.y}.Contains(kick)) kick = start - away * threshold;
        input_.QueueTouch(LookFinger, TouchPhase::Began, start);
        input_.QueueTouch(LookFinger, TouchPhase::Moved, kick);
        input_.QueueTouch(LookFinger, TouchPhase::Moved, end);
        input_.QueueTouch(LookFinger, TouchPhase::Ended, end);
    } else {
        input_.QueueMouseMove(start);
        co_await Settle();
        input_.QueueMouseButton(1, true);
        input_.QueueMouseMove(end);
        co_await Frame();
        input_.QueueMouseButton(1, false);
    }
    co_await Settle();
}

// --- Where to go and what to look at ---

std::vector<GameObject*> Driver::ShownPointers() {
    std::vector<GameObject*> shown;
    auto* tutorial = engine_.FindObjectOfType<game::TutorialManager>();
    if (!tutorial) return shown;
    // The stage shown is the one whose pointers are all on (stages share the door markers).
    for (const auto* list : {&tutorial->ComputerTut, &tutorial->DeliveryTut, &tutorial->ShelfTut, &tutorial->DustbinTut,
                             &tutorial->ShelfPriceTut, &tutorial->ShopOCTut, &tutorial->CheckoutCounterTut}) {
        std::vector<GameObject*> stage;
        for (const auto& pointer : *list)
            if (GameObject* object = pointer.get(); object && object->activeInHierarchy()) stage.push_back(object);
        if (!stage.empty() && stage.size() == list->size() && stage.size() > shown.size()) shown = stage;
    }
    return shown;
}

GameObject* Driver::PointedAt(GameObject* pointer) {
    Vector3 tip = pointer->transform()->position();
    for (Transform* child : pointer->transform()->children())
        if (child->position().y < tip.y) tip = child->position();
    // Something glowing beside the pointer is what it marks (boxes dropped round a delivery mark).
    GameObject* glowing = nullptr;
    float nearest = PointerGlowReachMetres;
    Transform* player = RequirePlayer().transform();
    for (Outline* outline : Outline::all()) {
        if (outline->transform()->IsChildOf(player)) continue; // what the player carries
        const Vector3 at = Centre(outline->gameObject());
        const float d = glm::length(Vector2{at.x - tip.x, at.z - tip.z});
        if (d <= nearest) {
            nearest = d;
            glowing = outline->gameObject();
        }
    }
    if (glowing) return glowing;
    RaycastHit hit;
    if (Physics::Raycast(tip, Vector3{0.0f, -1.0f, 0.0f}, hit, 5.0f) && hit.collider) return hit.collider->gameObject();
    return pointer;
}

float Driver::ReachDistance(const Vector3& from, GameObject* object, Vector3& closest) {
    // Horizontal distance to the nearest point of the object's colliders, else to its position.
    float best = std::numeric_limits<float>::infinity();
    const Vector2 p{from.x, from.z};
    auto consider = [&](Vector2 lo, Vector2 hi, float y) {
        const Vector2 q = glm::clamp(p, lo, hi);
        const float d = glm::length(q - p);
        if (d < best) {
            best = d;
            closest = Vector3{q.x, y, q.y};
        }
    };
    for (Collider* collider : object->GetComponentsInChildren<Collider>()) {
        if (!collider->isActiveAndEnabled()) continue;
        const Bounds b = collider->bounds();
        consider({b.min().x, b.min().z}, {b.max().x, b.max().z}, b.center.y);
    }
    if (!std::isfinite(best)) {
        const Vector3 at = object->transform()->position();
        consider({at.x, at.z}, {at.x, at.z}, at.y);
    }
    return best;
}

} // namespace app::playtest
