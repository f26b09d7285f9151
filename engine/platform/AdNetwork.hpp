#pragma once

// In-process stand-in for an ad mediation SDK. It behaves as one does: initialisation takes a
// while, loads take a while and can fail (no fill), a rewarded ad is shown, pays its reward
// when watched to the end and stays up until the player closes it, or is closed early without
// reward; the medium rectangle refreshes by itself and pays one impression per ad it loads.
// It answers only what a real SDK answers: whether an ad is on screen is for the game to
// follow from the callbacks. Every callback is delivered on the main thread, in the Update phase.
// Its behaviour comes from settings (content/settings.json, SUPERMARKET_<NAME>):
//   ads_init_seconds     initialisation time (default 1)
//   ads_load_seconds     time a load takes (default 1)
//   ads_fill             chance that a rewarded load fills, 0..1 ("1" default; "0" never)
//   ads_mrec_fill        the same for the medium rectangle (default 1)
//   ads_latency_seconds  how long a rewarded ad plays before its reward (default 1)
//   ads_revenue          revenue reported for one impression (default 0.01)
// Nothing leaves the machine.

#include "engine/core/Engine.hpp"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace engine {

/// What the SDK tells about one ad.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string networkName;
    std::string placement;
    double revenue = 0.0;
    /// A readable one-line form of the record.
    std::string ToString() const;
};

/// Why a load or a display failed.
struct AdError {
    int code = 0;
    std::string message;
};

class AdNetwork final : public EngineService {
public:
    using InfoHandler = std::function<void(const std::string& adUnitId, const AdInfo& info)>;
    using ErrorHandler = std::function<void(const std::string& adUnitId, const AdError& error)>;
    using DisplayErrorHandler = std::function<void(const std::string& adUnitId, const AdError& error, const AdInfo& info)>;

    static constexpr int NoFill = 204;
    static constexpr int NotReady = -24;

    explicit AdNetwork(Engine& engine);
    ~AdNetwork() override;
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // Initialisation.
    std::function<void()> OnSdkInitializedEvent;
    void SetSdkKey(std::string key) { sdkKey_ = std::move(key); }
    /// Starts initialising; OnSdkInitializedEvent follows after "ads_init_seconds". Again while
    /// initialising or initialised: nothing.
    void InitializeSdk();
    bool IsInitialized() const { return initialized_; }

    // Rewarded ads.
    InfoHandler OnRewardedAdLoadedEvent;
    ErrorHandler OnRewardedAdLoadFailedEvent;
    InfoHandler OnRewardedAdDisplayedEvent;
    DisplayErrorHandler OnRewardedAdFailedToDisplayEvent;
    InfoHandler OnRewardedAdClickedEvent;
    InfoHandler OnRewardedAdHiddenEvent;
    InfoHandler OnRewardedAdReceivedRewardEvent;
    InfoHandler OnRewardedAdRevenuePaidEvent;
    /// Loads one ad for `adUnitId` (ignored before initialisation, while loading, or while one is
    /// ready or showing).
    void LoadRewardedAd(const std::string& adUnitId);
    bool IsRewardedAdReady(const std::string& adUnitId) const;
    /// Shows the loaded ad; with none ready, reports a display failure. The reward follows
    /// after "ads_latency_seconds"; the ad stays up until CloseRewardedAd.
    void ShowRewardedAd(const std::string& adUnitId);
    /// The player closes the ad on screen (its close button): hidden follows at once; before the
    /// reward there is none.
    void CloseRewardedAd();

    // Medium rectangle.
    InfoHandler OnMRecAdLoadedEvent;
    ErrorHandler OnMRecAdLoadFailedEvent;
    InfoHandler OnMRecAdClickedEvent;
    InfoHandler OnMRecAdRevenuePaidEvent;
    /// Creates the view (hidden) and loads its first ad. Before initialisation: nothing.
    void CreateMRec(const std::string& adUnitId);
    /// Reloads the view's ad every 30 s (and 5 s after a failed load).
    void StartMRecAutoRefresh(const std::string& adUnitId);
    /// Puts the view on screen; the ad it holds reports its impression the first time it is
    /// seen, so once per load however often the view is shown again.
    void ShowMRec(const std::string& adUnitId);
    void HideMRec(const std::string& adUnitId);
    /// The view is shown and has an ad to show.
    bool mrecVisible() const { return mrec_.created && mrec_.visible; }
    bool mrecLoaded() const { return mrec_.loaded; }
    /// Shown, whether or not it has an ad yet.
    bool mrecShown() const { return mrec_.created && mrec_.visible; }

    /// One frame: delivers what is due (the Update system calls it).
    void Step();

private:
    enum class State { Idle, Loading, Ready, Showing };
    struct Rewarded {
        State state = State::Idle;
        std::string unit;
        long long show = 0;  ///< number of the current showing, so a stale reward is ignored
        bool earned = false; ///< the ad on screen has paid its reward
    };
    struct MRec {
        bool created = false;
        bool visible = false;
        bool loaded = false;
        bool paid = false; ///< the loaded ad has reported its impression
        bool loading = false;
        bool refresh = false;
        std::string unit;
    };
    struct Due {
        double at;
        std::function<void()> action;
    };

    void After(double seconds, std::function<void()> action);
    bool Fills(const char* setting);
    AdInfo Info(const std::string& unit) const;
    void LoadMRec();
    void PayReward(long long show);
    void PayMRecImpression();

    Engine& engine_;
    int systemId_ = 0;
    std::string sdkKey_;
    bool initializing_ = false;
    bool initialized_ = false;
    Rewarded rewarded_;
    MRec mrec_;
    std::vector<Due> due_;
    std::mt19937 random_{20240611u}; ///< its own, so ads never shift the game's random numbers
};

} // namespace engine
