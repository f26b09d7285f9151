#pragma once

#include "engine/core/Task.hpp"
#include "game/core/SingletonDoNotDestroy.hpp"

#include <functional>
#include <string>

namespace engine {
class AdNetwork;
struct AdError;
struct AdInfo;
} // namespace engine

namespace game {

/// The one component that talks to the ad SDK: starts it, keeps a rewarded ad loaded (retrying
/// failed loads), shows rewarded ads and pays their rewards, and switches the medium rectangle.
class AdsManager : public SingletonDoNotDestroy<AdsManager> {
public:
    std::function<void()> OnRewardRecieved; ///< reward action of the last ShowRewardedAd; kept after use
    /// Raised when the rewarded ad has loaded, failed to load, failed to display or closed.
    static std::function<void()> OnAdsLoaded;
    std::string sdkKey;       ///< setting from the scene
    std::string rewardedUid;  ///< setting from the scene
    std::string mrecUid;      ///< setting from the scene
    std::string adUnitId;     ///< rewarded unit in use (copied from rewardedUid at start)
    std::string MRecAdUnitId; ///< medium-rectangle unit in use (copied from mrecUid at start)
    bool isMRecReady = false; ///< set when the first medium rectangle has loaded; never cleared

    FIELDS(sdkKey, rewardedUid, mrecUid, adUnitId, MRecAdUnitId, isMRecReady)

    /// Takes the unit ids, then starts the SDK 2 s later.
    void Start() override;
    /// Registers the ready handler, hands over the key and starts the SDK.
    void InitializeAds();
    /// The empty handler OnAdsLoaded starts with.
    static void InitAction() {}

    /// Shows a rewarded ad; `m_RewardRecieved` runs only if the player earns the reward from it.
    /// A call while an ad is up shows nothing and leaves that ad's reward as it is.
    void ShowRewardedAd(std::function<void()> m_RewardRecieved);
    /// The SDK is started and has a rewarded ad ready for adUnitId.
    bool Is_RewardedReady() const;
    /// Shows the medium-rectangle ad; logs "Showing MRec".
    void ShowMrec();
    /// Hides the medium-rectangle ad; logs "Hiding MRec".
    void HideMrec();
    bool Is_MRecReady() const { return isMRecReady; }
    /// Asks the SDK for one rewarded ad.
    void LoadRewardedAd();

    /// The game wants the medium rectangle shown (it appears once the SDK has one).
    bool mrecVisible() const { return mrecWanted_; }
    /// A rewarded ad is on screen: from a show of a ready ad until the SDK reports it closed
    /// or failed to display.
    bool rewardedShowing() const { return rewardedScreen_ != RewardedScreen::None; }
    /// The rewarded ad on screen has paid its reward and waits for the player to close it.
    bool rewardEarned() const { return rewardEarned_; }

private:
    engine::Task StartUp();
    void OnSdkInitialized();
    void InitializeMRecAds();
    void InitializeRewardedAds();
    engine::AdNetwork* Network() const;

    /// Where the rewarded ad asked for stands: shown and waiting for the SDK's displayed
    /// callback, or displayed.
    enum class RewardedScreen { None, Asked, Displayed };

    void OnRewardedAdLoadedEvent(const std::string& unit, const engine::AdInfo& info);
    void OnRewardedAdDisplayedEvent(const std::string& unit, const engine::AdInfo& info);
    void OnRewardedAdLoadFailedEvent(const std::string& unit, const engine::AdError& error);
    void OnRewardedAdFailedToDisplayEvent(const std::string& unit, const engine::AdError& error);
    void OnRewardedAdHiddenEvent(const std::string& unit, const engine::AdInfo& info);
    void OnRewardedAdReceivedRewardEvent(const std::string& unit, const engine::AdInfo& info);
    void OnMRecAdLoadedEvent(const std::string& unit, const engine::AdInfo& info);
    void OnMRecAdRevenuePaidEvent(const std::string& unit, const engine::AdInfo& info);
    void ReportImpression(const char* type, const std::string& unit, double revenue);
    static void RaiseAdsLoaded();

    std::function<void()> showingReward_; ///< the action of the ad on screen, paid by its reward only
    RewardedScreen rewardedScreen_ = RewardedScreen::None;
    bool rewardEarned_ = false;
    bool mrecWanted_ = false;
    bool mrecCreated_ = false;
};

} // namespace game
