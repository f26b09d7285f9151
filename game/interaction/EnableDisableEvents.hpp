#pragma once

#include "engine/core/Event.hpp"
#include "engine/core/GameObject.hpp"

namespace game {

/// Invokes scene events when enabled and disabled, or on demand.
class EnableDisableEvents : public engine::Component {
public:
    engine::Event<> Onenable;
    engine::Event<> Ondisable;

    FIELDS(Onenable, Ondisable)

    /// Invokes Onenable.
    void OnEnable() override;
    /// Invokes Ondisable; an exception thrown by its actions is caught and ignored.
    void OnDisable() override;
    /// Invokes Onenable (for scene buttons).
    void ENABLE();
    /// Invokes Ondisable (for scene buttons), without the guard.
    void DISABLE();
};

} // namespace game
