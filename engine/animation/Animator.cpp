/*
 * Turns a current state name, its clock and a set of bool parameters into a rig pose once per
 * LateUpdate. Setup is lazy: calls that need the state or parameters first run EnsureReady, which
 * copies them from the controller. SetBool only stores a value; the next LateUpdate tests the
 * transitions against it and switches through Play, as a direct call would. While fromState_ is
 * set, two clocks run and their poses are blended.
 */
#include "engine/animation/Animator.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

#include <algorithm>

namespace engine {

// Const because the const getters call it too, hence the mutable members. Later edits to the
// controller's defaults are not picked up until Rebind clears ready_.
void Animator::EnsureReady() const {
    if (ready_) return;
    ready_ = true;
    state_ = controller.defaultState;
    parameters_.clear();
    for (const AnimatorParameter& p : controller.parameters) parameters_.push_back({p.name, p.defaultValue});
}

void Animator::WarnOnce(const std::string& text) const {
    if (warned_.insert(text).second) Log::Warning(text);
}

const std::string& Animator::currentState() const {
    EnsureReady();
    return state_;
}

void Animator::Play(std::string_view state) {
    EnsureReady();
    if (!controller.FindState(state)) {
        WarnOnce("Animator on '" + name() + "' has no state '" + std::string(state) + "'");
        return;
    }
    if (state_ == state) return;
    if (crossFadeSeconds > 0.0f) {
        // The outgoing state keeps its own clock, so its motion carries on through the blend
        // instead of freezing.
        fromState_ = state_;
        fromTime_ = stateTime_;
        fade_ = 0.0f;
    }
    state_ = std::string(state);
    stateTime_ = 0.0f;
}

void Animator::SetBool(std::string_view parameterName, bool value) {
    EnsureReady();
    for (Parameter& p : parameters_)
        if (p.name == parameterName) {
            p.value = value;
            return;
        }
    WarnOnce("Animator on '" + name() + "' has no parameter '" + std::string(parameterName) + "'");
}

bool Animator::GetBool(std::string_view parameterName) const {
    EnsureReady();
    for (const Parameter& p : parameters_)
        if (p.name == parameterName) return p.value;
    WarnOnce("Animator on '" + name() + "' has no parameter '" + std::string(parameterName) + "'");
    return false;
}

void Animator::Rebind() {
    if (HumanoidRig* old = rig_.get()) old->ResetPose();
    ready_ = false;
    EnsureReady();
    stateTime_ = 0.0f;
    fromState_.clear();
    fade_ = 1.0f;
    BindRig();
    if (HumanoidRig* current = rig_.get()) {
        current->Bind();
        current->ResetPose();
    }
}

void Animator::BindRig() {
    rig_ = nullptr;
    // Recorded before the search, so a miss counts as done for this avatar.
    boundAvatar_ = avatar;
    rigSearched_ = true;
    for (HumanoidRig* candidate : GetComponentsInChildren<HumanoidRig>())
        if (avatar.empty() || candidate->avatar == avatar) {
            rig_ = candidate;
            return;
        }
    if (!avatar.empty()) WarnOnce("Animator on '" + name() + "' found no rig for avatar '" + avatar + "'");
}

Motion Animator::MotionOf(const std::string& state, float* stateSpeed) const {
    const AnimatorState* s = controller.FindState(state);
    *stateSpeed = s ? s->speed : 1.0f;
    return s ? s->motion : Motion::Rest;
}

// List order is priority: the first match wins. An empty from matches any state, no conditions
// means it holds at once, and an unknown parameter blocks it.
void Animator::FollowTransitions() {
    for (const AnimatorTransition& t : controller.transitions) {
        if (!t.from.empty() && t.from != state_) continue;
        if (t.to == state_) continue;
        const bool holds = std::all_of(t.conditions.begin(), t.conditions.end(), [this](const AnimatorCondition& c) {
            for (const Parameter& p : parameters_)
                if (p.name == c.parameter) return p.value == c.value;
            return false;
        });
        if (holds) {
            Play(t.to);
            return; // one transition per frame
        }
    }
}

void Animator::LateUpdate() {
    EnsureReady();
    FollowTransitions();

    // Speed scales the fade as well: at speed 2, a 0.15 s fade takes 0.075 s.
    const float dt = Time::deltaTime() * speed;
    float currentSpeed = 1.0f, fromSpeed = 1.0f;
    const Motion current = MotionOf(state_, &currentSpeed);
    stateTime_ += dt * currentSpeed;
    Motion from = Motion::Rest;
    if (!fromState_.empty()) {
        from = MotionOf(fromState_, &fromSpeed);
        fromTime_ += dt * fromSpeed;
        // With crossFadeSeconds 0.15 and a dt of 0.03, each frame adds 0.2.
        fade_ = crossFadeSeconds > 0.0f ? std::min(1.0f, fade_ + dt / crossFadeSeconds) : 1.0f;
        if (fade_ >= 1.0f) fromState_.clear();
    }

    if (!rigSearched_ || boundAvatar_ != avatar || (!rig_ && rig_.anchor()) /* its rig was destroyed */) BindRig();
    HumanoidRig* rig = rig_.get();
    // State and clocks have already advanced, so a rig bound later joins mid-motion.
    if (!rig) return;
    const HumanoidPose pose = rig->Evaluate(current, stateTime_);
    rig->Apply(fromState_.empty() ? pose : HumanoidPose::Blend(rig->Evaluate(from, fromTime_), pose, fade_));
}

} // namespace engine
