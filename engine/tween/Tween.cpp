/*
 * Moves a transform property or a plain value from a start to a target over time. A factory builds
 * one shared state, hands it to the engine's runner and returns a handle on the same state, so
 * setters chained on the handle still count: the runner first advances the tween in a later frame.
 * Once per Update, Step adds frame time, waits out the delay, reads the start value, applies the
 * eased value and, at the end, runs the completion callback. Killing a tween clears its active
 * flag but leaves it in the list; the end of Step removes it, so indices stay valid while
 * callbacks add or kill tweens.
 */
#include "engine/tween/Tween.hpp"

#include "engine/core/Log.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace engine {

using detail::TweenProperty;
using detail::TweenState;

namespace {

// Null when no engine is running, so callers must check the result.
TweenRunner* Runner() {
    Engine* engine = Engine::Current();
    return engine ? &engine->GetService<TweenRunner>() : nullptr;
}

/// The tween lost its transform or its linked object.
bool TargetLost(const TweenState& s) {
    // Value tweens have no transform by design, so an empty one means "lost" only for the other
    // properties.
    switch (s.property) {
    case TweenProperty::Float:
    case TweenProperty::Vector: break;
    default:
        if (!s.transform) return true;
    }
    // An empty link counts only after SetLink was called. SetLink(nullptr) therefore makes the
    // tween count as lost.
    return s.linked && !s.link;
}

// Callers must check TargetLost first, because the transform is dereferenced here. Value tweens
// keep the start that Value() stored.
void ReadStart(TweenState& s) {
    Transform* t = s.transform.get();
    switch (s.property) {
    case TweenProperty::Position: s.fromV = t->position(); break;
    case TweenProperty::LocalPosition: s.fromV = t->localPosition(); break;
    case TweenProperty::Rotation: s.fromQ = t->rotation(); break;
    case TweenProperty::LocalRotation: s.fromQ = t->localRotation(); break;
    case TweenProperty::EulerAngles: s.fromV = t->eulerAngles(); break;
    case TweenProperty::LocalEulerAngles: s.fromV = t->localEulerAngles(); break;
    case TweenProperty::LocalScale: s.fromV = t->localScale(); break;
    case TweenProperty::Float:
    case TweenProperty::Vector: break;
    }
    // From here on SetDelay has no effect.
    s.started = true;
}

// A quaternion and its negative are the same rotation, but a negative dot product means the pair
// is joined by the long way round; flipping one end fixes that.
Quaternion Slerp(const Quaternion& from, const Quaternion& to, float k) {
    Quaternion target = to;
    if (glm::dot(from, target) < 0.0f) target = -target; // shortest arc
    return glm::normalize(glm::slerp(from, target, k));
}

/// Sets the property to the eased fraction `k` of the way (k = 1 lands exactly on the target).
void Apply(TweenState& s, float k, bool atEnd) {
    // Null for value tweens, whose cases below never touch it.
    Transform* t = s.transform.get();
    // The end uses the target itself, since from + (to - from) * 1 can miss it by a rounding
    // error.
    const Vector3 v = atEnd ? s.toV : s.fromV + (s.toV - s.fromV) * k;
    switch (s.property) {
    case TweenProperty::Position: t->SetPosition(v); break;
    case TweenProperty::LocalPosition: t->SetLocalPosition(v); break;
    case TweenProperty::Rotation: t->SetRotation(atEnd ? s.toQ : Slerp(s.fromQ, s.toQ, k)); break;
    case TweenProperty::LocalRotation: t->SetLocalRotation(atEnd ? s.toQ : Slerp(s.fromQ, s.toQ, k)); break;
    case TweenProperty::EulerAngles: t->SetEulerAngles(v); break;
    case TweenProperty::LocalEulerAngles: t->SetLocalEulerAngles(v); break;
    case TweenProperty::LocalScale: t->SetLocalScale(v); break;
    case TweenProperty::Float:
        if (s.onFloat) s.onFloat(atEnd ? s.toF : s.fromF + (s.toF - s.fromF) * k);
        break;
    case TweenProperty::Vector:
        if (s.onVector) s.onVector(v);
        break;
    }
}

// Keeps an exception from a user callback inside the tween that raised it, so the other tweens of
// the frame still advance. A tween whose update throws stays active and is tried again in the next
// frame.
template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in a tween's ") + what + ": " + e.what());
    } catch (...) {
        Log::Error(std::string("Exception in a tween's ") + what);
    }
}

bool Matches(const TweenState& s, const Object* target) {
    // Without this check a null target would match tweens whose linked object is gone.
    if (!target) return false;
    if (Transform* t = s.transform.get())
        if (t == target || t->gameObject() == target) return true;
    return s.linked && s.link.get() == target;
}

} // namespace

// --- Tween ------------------------------------------------------------------------------

Tween Tween::Make(TweenProperty property, Transform* transform, float seconds) {
    TweenRunner* runner = Runner();
    if (!runner) {
        Log::Error("A tween was made with no engine running; it does nothing");
        return {};
    }
    const bool isValue = property == TweenProperty::Float || property == TweenProperty::Vector;
    if (!isValue && (!transform || transform->IsDestroyed())) {
        Log::Error("A tween was made for a missing or destroyed transform; it does nothing");
        return {};
    }
    auto state = std::make_shared<TweenState>();
    state->property = property;
    state->transform = transform;
    // Negative, infinite and NaN durations become 0, which ends the tween on its first step after
    // the delay.
    state->duration = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    // Step skips the tween until the frame count passes this, so the factory and chained setters
    // can finish filling in the state.
    state->createdFrame = Time::frameCount();
    runner->Add(state);
    return Tween(std::move(state));
}

Tween Tween::Move(Transform* transform, const Vector3& target, float seconds) {
    Tween t = Make(TweenProperty::Position, transform, seconds);
    // Make returns an empty handle on failure. The factories and setters all test for it, so a
    // chain of calls on such a handle does nothing.
    if (t.state_) t.state_->toV = target;
    return t;
}

Tween Tween::LocalMove(Transform* transform, const Vector3& target, float seconds) {
    Tween t = Make(TweenProperty::LocalPosition, transform, seconds);
    if (t.state_) t.state_->toV = target;
    return t;
}

Tween Tween::Rotate(Transform* transform, const Quaternion& target, float seconds) {
    Tween t = Make(TweenProperty::Rotation, transform, seconds);
    // Normalized here because the last step sets this value directly, without passing through
    // Slerp.
    if (t.state_) t.state_->toQ = glm::normalize(target);
    return t;
}

Tween Tween::Rotate(Transform* transform, const Vector3& degrees, float seconds) {
    // Going through a quaternion turns from 350 to 10 degrees about one axis by 20 degrees, where
    // EulerAngles would run back through 340.
    return Rotate(transform, math::Euler(degrees), seconds);
}

Tween Tween::LocalRotate(Transform* transform, const Quaternion& target, float seconds) {
    Tween t = Make(TweenProperty::LocalRotation, transform, seconds);
    if (t.state_) t.state_->toQ = glm::normalize(target);
    return t;
}

Tween Tween::LocalRotate(Transform* transform, const Vector3& degrees, float seconds) {
    return LocalRotate(transform, math::Euler(degrees), seconds);
}

Tween Tween::EulerAngles(Transform* transform, const Vector3& degrees, float seconds) {
    Tween t = Make(TweenProperty::EulerAngles, transform, seconds);
    if (t.state_) t.state_->toV = degrees;
    return t;
}

Tween Tween::LocalEulerAngles(Transform* transform, const Vector3& degrees, float seconds) {
    Tween t = Make(TweenProperty::LocalEulerAngles, transform, seconds);
    if (t.state_) t.state_->toV = degrees;
    return t;
}

Tween Tween::Scale(Transform* transform, const Vector3& target, float seconds) {
    Tween t = Make(TweenProperty::LocalScale, transform, seconds);
    if (t.state_) t.state_->toV = target;
    return t;
}

Tween Tween::Value(float from, float to, float seconds, std::function<void(float)> onUpdate) {
    Tween t = Make(TweenProperty::Float, nullptr, seconds);
    if (t.state_) {
        t.state_->fromF = from;
        t.state_->toF = to;
        t.state_->onFloat = std::move(onUpdate);
    }
    return t;
}

Tween Tween::Value(const Vector3& from, const Vector3& to, float seconds, std::function<void(Vector3)> onUpdate) {
    Tween t = Make(TweenProperty::Vector, nullptr, seconds);
    if (t.state_) {
        t.state_->fromV = from;
        t.state_->toV = to;
        t.state_->onVector = std::move(onUpdate);
    }
    return t;
}

int Tween::Kill(const Object* target, bool complete) {
    TweenRunner* runner = Runner();
    return runner ? runner->Kill(target, complete) : 0;
}

int Tween::KillAll(bool complete) {
    TweenRunner* runner = Runner();
    return runner ? runner->KillAll(complete) : 0;
}

int Tween::ActiveCount() {
    Engine* engine = Engine::Current();
    TweenRunner* runner = engine ? engine->FindService<TweenRunner>() : nullptr;
    return runner ? runner->ActiveCount() : 0;
}

Tween& Tween::SetEase(Ease ease) {
    if (state_) state_->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // Elapsed time includes the delay, so changing the delay after the start would make the
    // progress jump.
    if (state_ && !state_->started) state_->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    // Replaces any earlier callback. One set after the tween has ended is stored but never run.
    if (state_) state_->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetLink(const Object* object) {
    if (state_) {
        state_->link = const_cast<Object*>(object);
        state_->linked = true;
    }
    return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    if (state_) state_->ignoreTimeScale = ignore;
    return *this;
}

void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    // With no runner left the tween is only marked inactive, even when `complete` is true: no jump
    // to the end and no callback.
    if (TweenRunner* runner = Runner()) runner->Finish(*state_, complete);
    else state_->active = false;
}

float Tween::elapsed() const {
    if (!state_) return 0.0f;
    // With delay 0.5 and duration 1, an elapsed time of 0.3 gives 0 and one of 1.7 gives 1.
    return static_cast<float>(std::clamp<double>(state_->elapsed - state_->delay, 0.0, state_->duration));
}

void Tween::await_suspend(std::coroutine_handle<> h) const {
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Error("A routine awaited a tween with no engine running; it will not resume");
        return;
    }
    // The condition holds its own reference to the state, so it can still read the flag after the
    // runner has dropped the tween and the handle is gone.
    engine->Schedule(Engine::WaitKind::Condition, 0.0, [state = state_] { return !state->active; }, h);
}

// --- TweenRunner --------------------------------------------------------------------------

TweenRunner::TweenRunner(Engine& engine) : engine_(engine) {
    systemId_ = engine_.AddSystem(FramePhase::Update, [this] { Step(); });
}

// The registered system captures `this`, so it must not outlive the runner.
TweenRunner::~TweenRunner() { engine_.RemoveSystem(systemId_); }

void TweenRunner::Add(std::shared_ptr<TweenState> state) { tweens_.push_back(std::move(state)); }

void TweenRunner::Finish(TweenState& s, bool complete) {
    if (!s.active) return;
    // Cleared before any user code runs, so a callback that kills this same tween returns at once
    // and completion cannot run twice.
    s.active = false;
    // A lost target cannot be set to its end value, so the tween ends without `completed` or a
    // callback.
    if (!complete || TargetLost(s)) return;
    if (!s.started) ReadStart(s);
    // Makes elapsed() report the full duration, even for a tween finished during its delay.
    s.elapsed = s.delay + s.duration;
    s.completed = true;
    Guarded("update", [&] { Apply(s, 1.0f, true); });
    if (auto callback = std::move(s.onComplete)) Guarded("completion callback", callback);
}

int TweenRunner::Kill(const Object* target, bool complete) {
    int killed = 0;
    // Index loop: a completion callback may start new tweens.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        // Holds a reference of its own, because a callback that adds a tween can reallocate the
        // list. The size is read again on each pass, so a new tween on the same target is killed
        // as well.
        std::shared_ptr<TweenState> s = tweens_[i];
        if (s->active && Matches(*s, target)) {
            Finish(*s, complete);
            ++killed;
        }
    }
    return killed;
}

int TweenRunner::KillAll(bool complete) {
    int killed = 0;
    const std::size_t count = tweens_.size(); // tweens started by callbacks live on
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<TweenState> s = tweens_[i];
        if (s->active) {
            Finish(*s, complete);
            ++killed;
        }
    }
    return killed;
}

int TweenRunner::ActiveCount() const {
    // Ended tweens stay in the list until the next Step, so the list's size would count too many.
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& s) { return s->active; }));
}

void TweenRunner::Step() {
    const long long frame = Time::frameCount();
    const float scaled = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    // Index loop: callbacks may add tweens (they start next frame) or kill others.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        TweenState* s = tweens_[i].get(); // kept alive by tweens_ until the compaction below
        // Also skips tweens that an earlier callback in this loop has killed or has just added.
        if (!s->active || s->createdFrame >= frame) continue;
        if (TargetLost(*s)) {
            s->active = false;
            continue;
        }
        s->elapsed += s->ignoreTimeScale ? unscaled : scaled;
        // Time beyond the delay carries over: with delay 0.5 and elapsed 0.51, the first step
        // already covers 0.01 seconds.
        if (s->elapsed < s->delay) continue;
        if (!s->started) ReadStart(*s);
        const double run = s->elapsed - s->delay;
        // A hair of slack so that 60 frames of 1/60 s end a 1 s tween on the 60th.
        const bool atEnd = run >= s->duration - 1e-6;
        // With duration 2 and run 0.5 the ease receives 0.25. A zero duration is always at its end
        // here, so it never reaches the division.
        const float k = atEnd ? 1.0f : Evaluate(s->ease, static_cast<float>(run / s->duration));
        Guarded("update", [&] { Apply(*s, k, atEnd); });
        // The update callback may have killed the tween, which must then not complete.
        if (atEnd && s->active) {
            s->active = false;
            s->completed = true;
            if (auto callback = std::move(s->onComplete)) Guarded("completion callback", callback);
        }
    }
    // Done last, since erasing inside the loop would shift the indices and free states still in
    // use.
    std::erase_if(tweens_, [](const auto& s) { return !s->active; });
}

} // namespace engine
