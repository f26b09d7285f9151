/*
 * Finds states and parameters by name with a linear scan, and builds a ready-made controller for
 * people as plain data.
 */
#include "engine/animation/AnimatorController.hpp"

namespace engine {

const AnimatorState* AnimatorController::FindState(std::string_view name) const {
    for (const AnimatorState& state : states)
        if (state.name == name) return &state;
    return nullptr;
}

const AnimatorParameter* AnimatorController::FindParameter(std::string_view name) const {
    for (const AnimatorParameter& parameter : parameters)
        if (parameter.name == name) return &parameter;
    return nullptr;
}

AnimatorController AnimatorController::Humanoid(const std::vector<std::string>& walkBools) {
    AnimatorController c;
    c.defaultState = "Idle";
    c.states = {
        {"Idle", Motion::Idle, 1.0f},
        {"Walk", Motion::Walk, 1.0f},
        {"Give Card", Motion::HoldOut, 1.0f},
    };
    // The way back to Idle is a single transition that gathers one false condition per name, while
    // the way out gets one transition per name. With names A and B, either being true starts the
    // walk, but both must be false to end it.
    AnimatorTransition stop{"Walk", "Idle", {}};
    for (const std::string& name : walkBools) {
        c.parameters.push_back({name, false});
        c.transitions.push_back({"Idle", "Walk", {{name, true}}});
        stop.conditions.push_back({name, false});
    }
    if (!walkBools.empty()) c.transitions.push_back(std::move(stop));
    return c;
}

} // namespace engine
