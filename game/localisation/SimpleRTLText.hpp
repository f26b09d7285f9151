#pragma once

#include "engine/core/GameObject.hpp"

namespace game {

/// Shapes the Arabic text of the label on its object once, 0.1 s after it first becomes active,
/// whatever the chosen language.
class SimpleRTLText : public engine::Component {
public:
    void Start() override;

private:
    engine::Task ShapeLater();
};

} // namespace game
