#pragma once

#include "engine/core/GameObject.hpp"

#include <vector>

namespace engine {
class Button;
} // namespace engine

namespace game {

/// Greys out `button` (not interactable, its label dimmed) while any of `panels` is open, so a
/// player sees it cannot be used then instead of pressing it for nothing.
class DisabledWhileOpen : public engine::Component {
public:
    engine::Ref<engine::Button> button;
    std::vector<engine::Ref<engine::GameObject>> panels;

    FIELDS(button, panels)

    void Update() override;

private:
    float labelAlpha_ = -1.0f; ///< the label's own alpha, kept while it is dimmed
};

} // namespace game
