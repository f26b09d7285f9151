#pragma once

#include "engine/core/GameObject.hpp"

namespace engine {
class Text;
}

namespace game {

/// What the ad network puts on screen: the rewarded ad over everything, with its countdown and
/// a close button (the ad stays up after its reward until that is pressed), and the medium
/// rectangle in the bottom-right corner while it is shown.
class AdOverlay : public engine::Component {
public:
    engine::Ref<engine::GameObject> rewarded; ///< the full-screen ad; it swallows every touch
    engine::Ref<engine::Text> countdown;      ///< seconds watched, then that the reward is earned
    engine::Ref<engine::GameObject> mrec;     ///< the 300 x 250 rectangle

    FIELDS(rewarded, countdown, mrec)

    /// Follows the network: shows what it has on screen.
    void LateUpdate() override;
    /// The close button: closes the rewarded ad (before its reward, without one).
    void Close();

    /// Builds the overlay's canvas (drawn over everything) under `parent` (null: a root object).
    static AdOverlay* Build(engine::Transform* parent);

private:
    double shownAt_ = -1.0;
};

} // namespace game
