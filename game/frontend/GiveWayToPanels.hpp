#pragma once

#include "engine/core/GameObject.hpp"

#include <vector>

namespace engine {
class CanvasGroup;
}

namespace game {

/// Steps aside while any of `panels` is open: faded out and letting every tap through, then back
/// as it was. A corner display that a payment panel would lie over keeps out of its way.
class GiveWayToPanels : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> panels;
    FIELDS(panels)

    /// True while one of the panels is open.
    bool GivingWay() const;

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    void Apply();
    engine::Ref<engine::CanvasGroup> group_;
};

} // namespace game
