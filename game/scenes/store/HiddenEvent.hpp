#pragma once

#include "engine/core/Event.hpp"
#include "engine/core/GameObject.hpp"

namespace game::scene {

/// Scene wiring for "when this object is switched off": `onHidden` runs each time the object
/// itself goes inactive (not when a parent does, nor when the scene unloads it).
class HiddenEvent : public engine::Component {
public:
    engine::Event<> onHidden;

    void OnDisable() override {
        engine::GameObject* self = gameObject();
        if (self && !self->activeSelf() && !self->IsDestroyed()) onHidden.Invoke();
    }
};

} // namespace game::scene
