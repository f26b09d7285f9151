#pragma once

#include "game/core/SingletonDoNotDestroy.hpp"

#include <functional>

namespace game {

/// The one component that talks to the ad service. Only what the store calls so far.
class AdsManager : public SingletonDoNotDestroy<AdsManager> {
public:
    /// Shows a rewarded ad; `m_RewardRecieved` runs only if the player earns the reward.
    void ShowRewardedAd(std::function<void()> m_RewardRecieved);
    /// Shows the medium-rectangle ad; logs "Showing MRec".
    void ShowMrec();
    /// Hides the medium-rectangle ad; logs "Hiding MRec".
    void HideMrec();
};

} // namespace game
