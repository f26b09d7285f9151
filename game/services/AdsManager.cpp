#include "game/services/AdsManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/AdNetwork.hpp"
#include "engine/platform/Analytics.hpp"

#include <utility>

namespace game {

namespace {

// Sent as the platform with each impression reported to analytics.
constexpr const char* AdPlatform = "HouseAds";

} // namespace

std::function<void()> AdsManager::OnAdsLoaded;

// Gives null when no engine is current, so callers that can run at such a time test the result.
engine::AdNetwork* AdsManager::Network() const {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? &engine->GetService<engine::AdNetwork>() : nullptr;
}

void AdsManager::Start() { StartCoroutine(StartUp()); }

engine::Task AdsManager::StartUp() {
    // The ids are copied before the wait, so LoadRewardedAd and the rectangle calls have them even
    // if a screen calls in during the two seconds.
    adUnitId = rewardedUid;
    MRecAdUnitId = mrecUid;
    co_await engine::WaitForSeconds{2.0f};
    InitializeAds();
}

void AdsManager::InitializeAds() {
    // Assigning here replaces whatever handler was set before, so a listener has to hook in after
    // this point to be called.
    OnAdsLoaded = &AdsManager::InitAction;
    engine::AdNetwork* network = Network();
    if (!network) return;
    // The network keeps these handlers and may outlive this component. The handlers hold a Ref and
    // look it up on each call, so an event that comes after destruction does nothing.
    engine::Ref<AdsManager> self(this);
    // Set before InitializeSdk, so the ready event finds its handler however soon it fires.
    network->OnSdkInitializedEvent = [self] {
        if (AdsManager* ads = self.get()) ads->OnSdkInitialized();
    };
    network->SetSdkKey(sdkKey);
    network->InitializeSdk();
}

void AdsManager::OnSdkInitialized() {
    InitializeMRecAds();
    InitializeRewardedAds();
    engine::Log::Error("Ads SDK initialised");
    engine::Log::Error("time scale " + std::to_string(engine::Time::timeScale()));
}

// Runs from the SDK's ready event, because the unit can be created only once the SDK is up.
// Handlers go in before CreateMRec so that the first load is not missed.
void AdsManager::InitializeMRecAds() {
    engine::AdNetwork* network = Network();
    engine::Ref<AdsManager> self(this);
    network->OnMRecAdLoadedEvent = [self](const std::string& unit, const engine::AdInfo& info) {
        if (AdsManager* ads = self.get()) ads->OnMRecAdLoadedEvent(unit, info);
    };
    network->OnMRecAdLoadFailedEvent = [](const std::string&, const engine::AdError&) {};
    network->OnMRecAdClickedEvent = [](const std::string&, const engine::AdInfo&) {};
    network->OnMRecAdRevenuePaidEvent = [self](const std::string& unit, const engine::AdInfo& info) {
        if (AdsManager* ads = self.get()) ads->OnMRecAdRevenuePaidEvent(unit, info);
    };
    network->CreateMRec(MRecAdUnitId);
    network->StartMRecAutoRefresh(MRecAdUnitId);
    // From here on ShowMrec and HideMrec pass their calls to the network; until now they just
    // recorded the wish in mrecWanted_.
    mrecCreated_ = true;
    // A screen that asked for the rectangle before the SDK was up gets it now.
    if (mrecWanted_) network->ShowMRec(MRecAdUnitId);
}

void AdsManager::InitializeRewardedAds() {
    engine::AdNetwork* network = Network();
    engine::Ref<AdsManager> self(this);
    network->OnRewardedAdLoadedEvent = [self](const std::string& unit, const engine::AdInfo& info) {
        if (AdsManager* ads = self.get()) ads->OnRewardedAdLoadedEvent(unit, info);
    };
    network->OnRewardedAdLoadFailedEvent = [self](const std::string& unit, const engine::AdError& error) {
        if (AdsManager* ads = self.get()) ads->OnRewardedAdLoadFailedEvent(unit, error);
    };
    network->OnRewardedAdDisplayedEvent = [self](const std::string& unit, const engine::AdInfo& info) {
        if (AdsManager* ads = self.get()) ads->OnRewardedAdDisplayedEvent(unit, info);
    };
    network->OnRewardedAdFailedToDisplayEvent = [self](const std::string& unit, const engine::AdError& error,
                                                       const engine::AdInfo&) {
        if (AdsManager* ads = self.get()) ads->OnRewardedAdFailedToDisplayEvent(unit, error);
    };
    network->OnRewardedAdClickedEvent = [](const std::string&, const engine::AdInfo&) {};
    network->OnRewardedAdHiddenEvent = [self](const std::string& unit, const engine::AdInfo& info) {
        if (AdsManager* ads = self.get()) ads->OnRewardedAdHiddenEvent(unit, info);
    };
    network->OnRewardedAdReceivedRewardEvent = [self](const std::string& unit, const engine::AdInfo& info) {
        if (AdsManager* ads = self.get()) ads->OnRewardedAdReceivedRewardEvent(unit, info);
    };
    network->OnRewardedAdRevenuePaidEvent = [](const std::string&, const engine::AdInfo&) {};
    LoadRewardedAd();
}

void AdsManager::LoadRewardedAd() {
    if (engine::AdNetwork* network = Network()) network->LoadRewardedAd(adUnitId);
}

// Called for failures and closings as well as loads, so a listener should read it as a change of
// state and ask Is_RewardedReady whether an ad can be shown.
void AdsManager::RaiseAdsLoaded() {
    if (OnAdsLoaded) OnAdsLoaded();
}

void AdsManager::OnRewardedAdLoadedEvent(const std::string&, const engine::AdInfo&) { RaiseAdsLoaded(); }

void AdsManager::OnRewardedAdLoadFailedEvent(const std::string&, const engine::AdError& error) {
    engine::Log::Info("Rewarded ad failed to load (" + std::to_string(error.code) + " " + error.message +
                      "); trying again in 1 s");
    RaiseAdsLoaded();
    // Each failure schedules one new attempt, and a failed attempt ends up here again, so loading
    // repeats at this pace until one succeeds. The delay keeps a lasting failure, such as no
    // connection, from turning into a tight loop.
    Invoke(&AdsManager::LoadRewardedAd, 1.0f);
}

void AdsManager::OnRewardedAdDisplayedEvent(const std::string&, const engine::AdInfo&) {
    if (rewardedScreen_ == RewardedScreen::Asked) rewardedScreen_ = RewardedScreen::Displayed;
}

void AdsManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const engine::AdError&) {
    // The ad asked for did not come up; a late failure of an earlier request that found nothing
    // ready leaves an ad already displayed, and its reward, alone.
    if (rewardedScreen_ != RewardedScreen::Displayed) {
        rewardedScreen_ = RewardedScreen::None;
        rewardEarned_ = false;
        showingReward_ = nullptr;
    }
    RaiseAdsLoaded();
    LoadRewardedAd();
}

void AdsManager::OnRewardedAdHiddenEvent(const std::string&, const engine::AdInfo&) {
    rewardedScreen_ = RewardedScreen::None;
    rewardEarned_ = false;
    showingReward_ = nullptr;
    RaiseAdsLoaded();
    LoadRewardedAd();
}

void AdsManager::OnRewardedAdReceivedRewardEvent(const std::string& unit, const engine::AdInfo& info) {
    if (rewardedShowing()) rewardEarned_ = true;
    // The reward of the ad that was watched, once; a copy, so an action that asks for another
    // ad cannot destroy itself while it runs.
    const std::function<void()> action = std::exchange(showingReward_, nullptr);
    if (action) action();
    ReportImpression("Rewarded", unit, info.revenue);
}

void AdsManager::OnMRecAdLoadedEvent(const std::string& unit, const engine::AdInfo& info) {
    isMRecReady = true;
    engine::Log::Error("Mrec Loaded: with: " + unit + "_And Ad Info Is " + info.ToString());
}

void AdsManager::OnMRecAdRevenuePaidEvent(const std::string& unit, const engine::AdInfo& info) {
    ReportImpression("Big_Banner", unit, info.revenue);
}

void AdsManager::ReportImpression(const char* type, const std::string& unit, double revenue) {
    // Both ad kinds share this one event and differ in ad_type, so their revenue can be summed or
    // split by that field.
    engine::Analytics::LogEvent("ad_impression", {{"ad_platform", std::string(AdPlatform)},
                                                  {"ad_type", std::string(type)},
                                                  {"ad_unit_id", unit},
                                                  {"ad_value", revenue}});
}

void AdsManager::ShowRewardedAd(std::function<void()> m_RewardRecieved) {
    // The ad on screen keeps the reward it was shown for, until the player closes it: a second
    // request has no ad to show.
    if (rewardedShowing()) {
        engine::Log::Info("A rewarded ad is already showing; this request shows nothing");
        return;
    }
    OnRewardRecieved = std::move(m_RewardRecieved);
    engine::AdNetwork* network = Network();
    if (!network) return;
    // Only an ad that is ready comes up; without one the SDK shows nothing and says so later.
    if (Is_RewardedReady()) {
        showingReward_ = OnRewardRecieved;
        rewardedScreen_ = RewardedScreen::Asked;
        rewardEarned_ = false;
    }
    network->ShowRewardedAd(adUnitId);
}

bool AdsManager::Is_RewardedReady() const {
    engine::AdNetwork* network = Network();
    // The checks run left to right, so the unit is not queried before the SDK is initialised.
    return network && network->IsInitialized() && network->IsRewardedAdReady(adUnitId);
}

void AdsManager::ShowMrec() {
    // The wish is kept even when the rectangle does not exist yet; InitializeMRecAds reads it once
    // the unit is created.
    mrecWanted_ = true;
    if (engine::AdNetwork* network = Network(); network && mrecCreated_) network->ShowMRec(MRecAdUnitId);
    engine::Log::Error("Showing MRec");
}

void AdsManager::HideMrec() {
    // Also cancels a wish that is still waiting: a show followed by a hide before the SDK is up
    // leaves nothing on screen when it starts.
    mrecWanted_ = false;
    if (engine::AdNetwork* network = Network(); network && mrecCreated_) network->HideMRec(MRecAdUnitId);
    engine::Log::Error("Hiding MRec");
}

} // namespace game
