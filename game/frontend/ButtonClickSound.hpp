#pragma once

#include "engine/core/GameObject.hpp"

namespace game {

/// Makes the button on its object click (the ButtonClick sound) when pressed.
class ButtonClickSound : public engine::Component {
public:
    /// Adds the click to the button's click event, once.
    void Start() override;

    /// Adds a ButtonClickSound to every button under `root` that has none (scene builders).
    static void AddToEveryButton(engine::Transform* root);
};

} // namespace game
