#pragma once

#include "engine/core/GameObject.hpp"

namespace engine {
class FirstPersonController;
}

namespace game {

/// Holds the player still while its panel is shown: walking and looking are off from the
/// moment the panel's object is enabled until it is disabled, whichever way it closes. The
/// switches go back to what they were, so a panel opened over another lock leaves that lock.
class PanelPlayerLock : public engine::Component {
public:
    engine::Ref<engine::FirstPersonController> controller;

    FIELDS(controller)

    void OnEnable() override;
    void OnDisable() override;

private:
    bool locked_ = false;
    bool couldMove_ = true;
    bool couldRotate_ = true;
};

} // namespace game
