#pragma once

#include "engine/core/CoroutineSupport.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/tween/Ease.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

namespace detail {

enum class TweenProperty {
    Position, LocalPosition, Rotation, LocalRotation, EulerAngles, LocalEulerAngles, LocalScale, Float, Vector
};

/// Shared by every copy of a Tween handle and by the runner.
struct TweenState {
    TweenProperty property = TweenProperty::Float;
    Ref<Transform> transform; ///< the tweened transform; empty for value tweens
    Ref<Object> link;         ///< optional extra target; the tween dies with it
    bool linked = false;      ///< `link` was set (so an empty link means destroyed)
    long long createdFrame = 0;

    float duration = 0.0f;
    float delay = 0.0f;
    double elapsed = 0.0;     ///< seconds since creation, delay included
    Ease ease = DefaultEase;
    bool ignoreTimeScale = false;

    bool started = false;     ///< the start value has been read
    bool active = true;       ///< neither completed nor killed
    bool completed = false;

    Vector3 fromV{0.0f}, toV{0.0f};
    Quaternion fromQ{1.0f, 0.0f, 0.0f, 0.0f}, toQ{1.0f, 0.0f, 0.0f, 0.0f};
    float fromF = 0.0f, toF = 0.0f;
    std::function<void(float)> onFloat;
    std::function<void(Vector3)> onVector;
    std::function<void()> onComplete;
};

} // namespace detail

/// A running tween: moves one property of a transform, or a plain value, from
/// its state when the tween starts (after its delay) to a target over a
/// duration of game time, with an easing curve (OutQuad unless set).
///
///     Tween::Move(item, bagT->position(), 0.8f).OnComplete([=] { ... });
///     co_await Tween::Scale(item, Vector3(0.0f), 0.2f);
///
/// A tween made during a frame first advances in the next frame. It is killed
/// without calling back when its transform (or linked object) is destroyed.
/// When several complete in the same frame, their callbacks run in the order
/// the tweens were made. The handle is cheap to copy; all copies share one tween.
/// Awaiting it in a routine resumes once it has completed or been killed.
class Tween {
public:
    /// An empty handle: not active, awaiting it resumes at once.
    Tween() = default;

    /// World position to `target` in `seconds`.
    static Tween Move(Transform* transform, const Vector3& target, float seconds);
    /// Local position to `target` in `seconds`.
    static Tween LocalMove(Transform* transform, const Vector3& target, float seconds);
    /// World rotation to `target` by the shortest arc.
    static Tween Rotate(Transform* transform, const Quaternion& target, float seconds);
    /// World rotation to the rotation of Euler angles `degrees`, by the shortest arc.
    static Tween Rotate(Transform* transform, const Vector3& degrees, float seconds);
    static Tween LocalRotate(Transform* transform, const Quaternion& target, float seconds);
    static Tween LocalRotate(Transform* transform, const Vector3& degrees, float seconds);
    /// World Euler angles as three numbers, each moved straight from its current
    /// value (in [0, 360)) to the target's (no wrapping: 350 -> 10 turns back 340).
    static Tween EulerAngles(Transform* transform, const Vector3& degrees, float seconds);
    static Tween LocalEulerAngles(Transform* transform, const Vector3& degrees, float seconds);
    /// Local scale to `target`.
    static Tween Scale(Transform* transform, const Vector3& target, float seconds);
    static Tween Scale(Transform* transform, float uniformTarget, float seconds) {
        return Scale(transform, Vector3(uniformTarget), seconds);
    }
    /// A plain value from `from` to `to`; `onUpdate` gets every new value, the last one exactly `to`.
    static Tween Value(float from, float to, float seconds, std::function<void(float)> onUpdate);
    static Tween Value(const Vector3& from, const Vector3& to, float seconds, std::function<void(Vector3)> onUpdate);

    /// Kills every tween of `target` (a transform, its object, or a linked object);
    /// with `complete` each first jumps to its end and calls back. Returns how many.
    static int Kill(const Object* target, bool complete = false);
    /// Kills every tween.
    static int KillAll(bool complete = false);
    /// Tweens that are still running (delayed ones included).
    static int ActiveCount();

    Tween& SetEase(Ease ease);
    /// Waits `seconds` of game time before starting (the start value is read then).
    Tween& SetDelay(float seconds);
    /// Runs `callback` once, when the tween reaches its end (never when killed).
    Tween& OnComplete(std::function<void()> callback);
    /// Also dies with `object` (a value tween that drives a component, say).
    Tween& SetLink(const Object* object);
    /// Follows real (unscaled) frame time instead of game time.
    Tween& SetIgnoreTimeScale(bool ignore = true);

    /// Stops this tween; with `complete` it first jumps to its end and calls back.
    void Kill(bool complete = false);
    /// Neither completed nor killed.
    bool IsActive() const { return state_ && state_->active; }
    /// Reached its end (not merely killed).
    bool IsComplete() const { return state_ && state_->completed; }
    float duration() const { return state_ ? state_->duration : 0.0f; }
    /// Seconds of tweening done so far, delay excluded, within [0, duration].
    float elapsed() const;

    bool await_ready() const noexcept { return !IsActive(); }
    void await_suspend(std::coroutine_handle<> h) const;
    /// True when the tween completed, false when it was killed.
    bool await_resume() const noexcept { return IsComplete(); }

    const std::shared_ptr<detail::TweenState>& state() const { return state_; }

private:
    explicit Tween(std::shared_ptr<detail::TweenState> state) : state_(std::move(state)) {}
    static Tween Make(detail::TweenProperty property, Transform* transform, float seconds);

    std::shared_ptr<detail::TweenState> state_;
};

/// Advances every tween once per frame, in the Update phase (after routines).
class TweenRunner final : public EngineService {
public:
    explicit TweenRunner(Engine& engine);
    ~TweenRunner() override;
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    void Add(std::shared_ptr<detail::TweenState> state);
    /// Ends `state`: with `complete` it is set to its end value and calls back.
    void Finish(detail::TweenState& state, bool complete);
    int Kill(const Object* target, bool complete);
    int KillAll(bool complete);
    int ActiveCount() const;
    /// One frame of tweening (the Update system calls it).
    void Step();

private:
    Engine& engine_;
    int systemId_ = 0;
    std::vector<std::shared_ptr<detail::TweenState>> tweens_; ///< in creation order
};

} // namespace engine
