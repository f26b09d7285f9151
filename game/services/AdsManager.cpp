#include "game/services/AdsManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Settings.hpp"

#include <charconv>
#include <cmath>
#include <utility>

namespace game {

namespace {

constexpr const char* AdPlatform = "HouseAds";
constexpr float DefaultLatencySeconds = 1.0f;

float LatencySeconds() {
    const std::string text = engine::Settings::Get("ads_latency_seconds", "1");
    float seconds = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) || seconds < 0.0f) {
        engine::Log::Error("The setting ads_latency_seconds is not a number of seconds: '" + text + "'; using 1");
        return DefaultLatencySeconds;
    }
    return seconds;
}

bool Fill() {
    const std::string text = engine::Settings::Get("ads_fill", "1");
    return text == "1" || text == "true";
}

} // namespace

void AdsManager::Start() {
    adUnitId = rewardedUid;
    MRecAdUnitId = mrecUid;
}

void AdsManager::ShowRewardedAd(std::function<void()> m_RewardRecieved) {
    // The ad on screen keeps the reward it was shown for: a second request has no ad to show.
    if (rewardedShowing_) {
        engine::Log::Info("A rewarded ad is already showing; this request shows nothing");
        return;
    }
    OnRewardRecieved = std::move(m_RewardRecieved);
    rewardedShowing_ = true;
    StartCoroutine(RunRewardedAd(OnRewardRecieved, LatencySeconds(), Fill()));
}

engine::Task AdsManager::RunRewardedAd(std::function<void()> reward, float seconds, bool fill) {
    co_await engine::WaitForSecondsRealtime{seconds};
    rewardedShowing_ = false;
    if (fill) OnRewardedAdReceivedRewardEvent(reward);
    else engine::Log::Info("No rewarded ad to show");
}

void AdsManager::OnRewardedAdReceivedRewardEvent(const std::function<void()>& reward) {
    // A copy, so an action that asks for another ad cannot destroy itself while it runs.
    const std::function<void()> action = reward;
    if (action) action();
    engine::Analytics::LogEvent("ad_impression", {{"ad_platform", std::string(AdPlatform)},
                                                  {"ad_type", std::string("Rewarded")},
                                                  {"ad_unit_id", adUnitId},
                                                  {"ad_value", 0.0}});
}

void AdsManager::ShowMrec() {
    mrecVisible_ = true;
    engine::Log::Error("Showing MRec");
}

void AdsManager::HideMrec() {
    mrecVisible_ = false;
    engine::Log::Error("Hiding MRec");
}

} // namespace game
