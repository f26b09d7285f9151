#pragma once

#include "engine/animation/AnimatorController.hpp"
#include "engine/animation/HumanoidRig.hpp"
#include "engine/core/GameObject.hpp"

#include <set>
#include <string>
#include <string_view>

namespace engine {

/// Plays named states and keeps bool parameters; every LateUpdate it follows
/// the controller's transitions, advances the state's motion in game time and
/// poses the rig it drives: the HumanoidRig under its object whose `avatar`
/// equals this `avatar` (empty: the first active rig). A change of state
/// blends from the old pose over `crossFadeSeconds`.
class Animator : public Component {
public:
    AnimatorController controller = AnimatorController::Humanoid();
    std::string avatar;             ///< selects the rig; takes effect at the next LateUpdate or Rebind
    float speed = 1.0f;             ///< playback rate of every motion
    float crossFadeSeconds = 0.15f; ///< 0: poses switch at once
    FIELDS(controller, avatar, speed, crossFadeSeconds)

    /// Switches to `state` now (its motion starts from the beginning); the
    /// current state again does nothing; an unknown name logs a warning.
    void Play(std::string_view state);
    /// The current state's name (the controller's default until something plays).
    const std::string& currentState() const;
    bool IsInState(std::string_view state) const { return currentState() == state; }
    /// Seconds (scaled by the speeds) spent in the current state.
    float stateTime() const { return stateTime_; }

    /// Sets a bool parameter; an unknown name logs a warning and changes nothing.
    void SetBool(std::string_view name, bool value);
    /// A bool parameter; an unknown name logs a warning and reads false.
    bool GetBool(std::string_view name) const;

    /// Back to the default state and parameter values, the old rig in its
    /// rest pose, and the rig chosen again by `avatar`.
    void Rebind();
    /// The rig being driven, or null.
    HumanoidRig* rig() const { return rig_.get(); }

    void LateUpdate() override;

private:
    struct Parameter {
        std::string name;
        bool value;
    };

    void EnsureReady() const;
    void BindRig();
    void FollowTransitions();
    Motion MotionOf(const std::string& state, float* stateSpeed) const;
    void WarnOnce(const std::string& text) const;

    mutable bool ready_ = false;
    mutable std::string state_;
    mutable std::vector<Parameter> parameters_;
    mutable std::set<std::string> warned_;
    float stateTime_ = 0.0f;
    std::string fromState_; ///< the state being blended out of; empty when not blending
    float fromTime_ = 0.0f;
    float fade_ = 1.0f;     ///< weight of the current state's pose

    Ref<HumanoidRig> rig_;
    std::string boundAvatar_;
    bool rigSearched_ = false;
};

} // namespace engine
