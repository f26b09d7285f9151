#pragma once

#include "engine/core/Fields.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The procedural motions a rig knows how to pose.
enum class Motion {
    Rest,    ///< the pose the bones were built in
    Idle,    ///< standing, breathing
    Walk,    ///< walk cycle: legs stride, arms swing, hips bob
    HoldOut, ///< standing with the right arm held forward (a card or cash)
};

/// A named state of an animator and the motion it plays.
struct AnimatorState {
    std::string name;
    Motion motion = Motion::Idle;
    float speed = 1.0f; ///< playback rate of the motion in this state
    FIELDS(name, motion, speed)
};

/// A bool parameter and the value it has after a rebind.
struct AnimatorParameter {
    std::string name;
    bool defaultValue = false;
    FIELDS(name, defaultValue)
};

struct AnimatorCondition {
    std::string parameter;
    bool value = true;
    FIELDS(parameter, value)
};

/// Moves the animator from `from` (empty: any state) to `to` once every condition holds.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    FIELDS(from, to, conditions)
};

/// The data an animator runs: states, parameters and the bool-driven transitions
/// between states. Scene builders fill it or start from Humanoid().
struct AnimatorController {
    std::string defaultState = "Idle";
    std::vector<AnimatorState> states;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorTransition> transitions;
    FIELDS(defaultState, states, parameters, transitions)

    /// The state named `name`, or null.
    const AnimatorState* FindState(std::string_view name) const;
    /// The parameter named `name`, or null.
    const AnimatorParameter* FindParameter(std::string_view name) const;

    /// People in and around the store: states "Idle" (the default), "Walk" and
    /// "Give Card". Each name in `walkBools` becomes a bool parameter (false by
    /// default) that takes Idle to Walk when set; Walk returns to Idle when all
    /// are clear. Without walk bools the states change only through Play, so a
    /// character driven by Play never fights its parameters.
    static AnimatorController Humanoid(const std::vector<std::string>& walkBools = {});
};

} // namespace engine
