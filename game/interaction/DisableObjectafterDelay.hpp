#pragma once

#include "engine/core/GameObject.hpp"

namespace game {

/// Hides its own object `delay` seconds after each time it is shown.
class DisableObjectafterDelay : public engine::Component {
public:
    float delay = 0.0f; ///< seconds of game time

    FIELDS(delay)

    /// Starts the routine that waits `delay` s and deactivates the object.
    void OnEnable() override;

private:
    /// Stops with the object, so showing it again restarts the full delay.
    engine::Task HideAfterDelay();
};

} // namespace game
