#pragma once

#include "engine/core/Task.hpp"
#include "game/core/SingletonDoNotDestroy.hpp"

#include <functional>
#include <string>

namespace game {

/// The one component that talks to the ad service. For now a stand-in: a rewarded ad is a
/// house ad that, after the "ads_latency_seconds" setting (default 1 s of real time), pays its
/// reward when the "ads_fill" setting says fill ("1"/"true", the default) and nothing otherwise;
/// the medium rectangle is a visibility flag.
class AdsManager : public SingletonDoNotDestroy<AdsManager> {
public:
    std::function<void()> OnRewardRecieved; ///< reward action of the last ShowRewardedAd; kept after use
    std::string sdkKey;       ///< setting from the scene
    std::string rewardedUid;  ///< setting from the scene
    std::string mrecUid;      ///< setting from the scene
    std::string adUnitId;     ///< rewarded unit in use (copied from rewardedUid at start)
    std::string MRecAdUnitId; ///< medium-rectangle unit in use (copied from mrecUid at start)
    bool isMRecReady = false;

    FIELDS(sdkKey, rewardedUid, mrecUid, adUnitId, MRecAdUnitId, isMRecReady)

    /// Takes the unit ids in use from the settings fields.
    void Start() override;

    /// Shows a rewarded ad; `m_RewardRecieved` runs only if the player earns the reward from it.
    /// A call while an ad is up shows nothing and leaves that ad's reward as it is.
    void ShowRewardedAd(std::function<void()> m_RewardRecieved);
    /// Shows the medium-rectangle ad; logs "Showing MRec".
    void ShowMrec();
    /// Hides the medium-rectangle ad; logs "Hiding MRec".
    void HideMrec();

    /// The medium rectangle is shown.
    bool mrecVisible() const { return mrecVisible_; }
    /// A rewarded ad is up (between ShowRewardedAd and its end).
    bool rewardedShowing() const { return rewardedShowing_; }

private:
    engine::Task RunRewardedAd(std::function<void()> reward, float seconds, bool fill);
    /// The player earned the reward of the ad shown for `reward`: run it, report the impression.
    void OnRewardedAdReceivedRewardEvent(const std::function<void()>& reward);

    bool mrecVisible_ = false;
    bool rewardedShowing_ = false;
};

} // namespace game
