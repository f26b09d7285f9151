#include "engine/platform/AdNetwork.hpp"

#include "engine/core/CharConv.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/Settings.hpp"

#include <cmath>
#include <sstream>
#include <utility>

namespace engine {

namespace {

constexpr const char* NetworkName = "HouseAds";

/// A non-negative number setting; a bad one gets `fallback` with an error line.
double Number(const char* name, double fallback) {
    const std::string text = Settings::Get(name, "");
    if (text.empty()) return fallback;
    double value = 0.0;
    const auto [end, error] = FromChars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0.0 ||
        value > 86400.0) {
        Log::Error(std::string("The setting ") + name + " is not a usable number: '" + text + "'; using " +
                   std::to_string(fallback));
        return fallback;
    }
    return value;
}

} // namespace

std::string AdInfo::ToString() const {
    std::ostringstream out;
    out << "[AdInfo adUnitIdentifier: " << adUnitIdentifier << ", networkName: " << networkName
        << ", placement: " << placement << ", revenue: " << revenue << "]";
    return out.str();
}

AdNetwork::AdNetwork(Engine& engine) : engine_(engine) {
    systemId_ = engine_.AddSystem(FramePhase::Update, [this] { Step(); });
}

AdNetwork::~AdNetwork() { engine_.RemoveSystem(systemId_); }

// Runs the action in the first Step at or after the delay, so even a delay of zero never calls
// back inside the caller.
void AdNetwork::After(double seconds, std::function<void()> action) {
    due_.push_back(Due{Time::realtimeSinceStartup() + seconds, std::move(action)});
}

void AdNetwork::Step() {
    const double now = Time::realtimeSinceStartup();
    // Actions may schedule more; those wait for a later frame.
    std::vector<Due> ready;
    // Due actions are moved out before any runs, because an action that calls After would grow
    // due_ and invalidate the iterator. They run in the order they were queued, not by due time.
    for (auto it = due_.begin(); it != due_.end();) {
        if (it->at <= now) {
            ready.push_back(std::move(*it));
            it = due_.erase(it);
        } else {
            ++it;
        }
    }
    for (Due& d : ready) d.action();
}

bool AdNetwork::Fills(const char* setting) {
    const std::string text = Settings::Get(setting, "1");
    // The words are handled first, since Number would reject them with an error line.
    if (text == "true") return true;
    if (text == "false") return false;
    const double chance = Number(setting, 1.0);
    if (chance >= 1.0) return true;
    if (chance <= 0.0) return false;
    // The draw lies in [0, 1), so a setting of 0.3 fills about 30% of requests.
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < chance;
}

AdInfo AdNetwork::Info(const std::string& unit) const {
    return AdInfo{unit, NetworkName, "", Number("ads_revenue", 0.01)};
}

void AdNetwork::InitializeSdk() {
    if (initializing_ || initialized_) return;
    initializing_ = true;
    if (sdkKey_.empty()) Log::Warning("Ads: no SDK key set; the house ads serve anyway");
    After(Number("ads_init_seconds", 1.0), [this] {
        // Both flags change before the event, so its handler can already load ads.
        initializing_ = false;
        initialized_ = true;
        if (OnSdkInitializedEvent) OnSdkInitializedEvent();
    });
}

void AdNetwork::LoadRewardedAd(const std::string& adUnitId) {
    // One slot serves all units: a request made while another ad is loading, ready or showing is
    // dropped without a callback.
    if (!initialized_ || rewarded_.state != State::Idle) return;
    rewarded_.state = State::Loading;
    rewarded_.unit = adUnitId;
    // Whether the ad fills is settled at the request; the delay only postpones the news.
    const bool fill = Fills("ads_fill");
    After(Number("ads_load_seconds", 1.0), [this, adUnitId, fill] {
        if (rewarded_.state != State::Loading) return;
        if (fill) {
            rewarded_.state = State::Ready;
            if (OnRewardedAdLoadedEvent) OnRewardedAdLoadedEvent(adUnitId, Info(adUnitId));
        } else {
            // Idle is set before the callback so that its handler can request another load at
            // once.
            rewarded_.state = State::Idle;
            if (OnRewardedAdLoadFailedEvent) OnRewardedAdLoadFailedEvent(adUnitId, AdError{NoFill, "No Fill"});
        }
    });
}

bool AdNetwork::IsRewardedAdReady(const std::string& adUnitId) const {
    return initialized_ && rewarded_.state == State::Ready && rewarded_.unit == adUnitId;
}

void AdNetwork::ShowRewardedAd(const std::string& adUnitId) {
    if (!IsRewardedAdReady(adUnitId)) {
        // As an SDK does, the failure comes back as a callback, not at once.
        After(0.0, [this, adUnitId] {
            if (OnRewardedAdFailedToDisplayEvent)
                OnRewardedAdFailedToDisplayEvent(adUnitId, AdError{NotReady, "Ad not ready"}, Info(adUnitId));
        });
        return;
    }
    rewarded_.state = State::Showing;
    rewarded_.earned = false;
    const long long show = ++rewarded_.show;
    After(0.0, [this, adUnitId, show] {
        if (rewarded_.show == show && OnRewardedAdDisplayedEvent) OnRewardedAdDisplayedEvent(adUnitId, Info(adUnitId));
    });
    After(Number("ads_latency_seconds", 1.0), [this, show] { PayReward(show); });
}

void AdNetwork::PayReward(long long show) {
    if (rewarded_.state != State::Showing || rewarded_.show != show || rewarded_.earned) return;
    rewarded_.earned = true;
    const std::string unit = rewarded_.unit;
    const AdInfo info = Info(unit);
    if (OnRewardedAdReceivedRewardEvent) OnRewardedAdReceivedRewardEvent(unit, info);
    if (OnRewardedAdRevenuePaidEvent) OnRewardedAdRevenuePaidEvent(unit, info);
}

void AdNetwork::CloseRewardedAd() {
    if (rewarded_.state != State::Showing) return;
    const std::string unit = rewarded_.unit;
    rewarded_.state = State::Idle;
    rewarded_.earned = false;
    ++rewarded_.show;
    if (OnRewardedAdHiddenEvent) OnRewardedAdHiddenEvent(unit, Info(unit));
}

void AdNetwork::CreateMRec(const std::string& adUnitId) {
    // The first unit created keeps the slot; later calls are ignored.
    if (!initialized_ || mrec_.created) return;
    mrec_.created = true;
    mrec_.unit = adUnitId;
    LoadMRec();
}

void AdNetwork::LoadMRec() {
    if (mrec_.loading) return;
    mrec_.loading = true;
    const bool fill = Fills("ads_mrec_fill");
    After(Number("ads_load_seconds", 1.0), [this, fill] {
        mrec_.loading = false;
        const std::string unit = mrec_.unit;
        if (fill) {
            mrec_.loaded = true;
            mrec_.paid = false;
            if (OnMRecAdLoadedEvent) OnMRecAdLoadedEvent(unit, Info(unit));
            if (mrec_.visible) PayMRecImpression();
        } else if (OnMRecAdLoadFailedEvent) {
            OnMRecAdLoadFailedEvent(unit, AdError{NoFill, "No Fill"});
        }
        if (mrec_.refresh) After(fill ? 30.0 : 5.0, [this] { LoadMRec(); });
    });
}

void AdNetwork::StartMRecAutoRefresh(const std::string& adUnitId) {
    if (!mrec_.created || mrec_.unit != adUnitId || mrec_.refresh) return;
    mrec_.refresh = true;
    // A load in progress sees the refresh flag when it ends and schedules the next one itself.
    if (!mrec_.loading) After(30.0, [this] { LoadMRec(); });
}

void AdNetwork::ShowMRec(const std::string& adUnitId) {
    if (!mrec_.created || mrec_.unit != adUnitId) return;
    mrec_.visible = true;
    if (mrec_.loaded) PayMRecImpression();
}

void AdNetwork::PayMRecImpression() {
    if (mrec_.paid) return;
    mrec_.paid = true;
    if (OnMRecAdRevenuePaidEvent) OnMRecAdRevenuePaidEvent(mrec_.unit, Info(mrec_.unit));
}

void AdNetwork::HideMRec(const std::string& adUnitId) {
    // Loading and refresh carry on while hidden; only payment stops until the rectangle is shown
    // again.
    if (mrec_.created && mrec_.unit == adUnitId) mrec_.visible = false;
}

} // namespace engine
