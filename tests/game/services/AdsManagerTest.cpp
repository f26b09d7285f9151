#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Analytics.hpp"
#include "game/services/AdsManager.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace engine;
using game::AdsManager;

namespace {

class Ads : public ::testing::Test {
protected:
    Engine engine;
    LogCapture log;
    AnalyticsCapture analytics;
    AdsManager* ads = nullptr;

    void SetUp() override {
        DeferLifecycle hold;
        ads = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        ads->rewardedUid = "rewarded-unit";
        ads->mrecUid = "mrec-unit";
    }
    void TearDown() override {
        ::unsetenv("SUPERMARKET_ADS_FILL");
        ::unsetenv("SUPERMARKET_ADS_LATENCY_SECONDS");
    }
};

TEST_F(Ads, ARewardArrivesAfterTheAdAndIsReported) {
    engine.Frame();
    EXPECT_EQ(ads->adUnitId, "rewarded-unit");
    EXPECT_EQ(ads->MRecAdUnitId, "mrec-unit");
    int rewards = 0;
    ads->ShowRewardedAd([&] { ++rewards; });
    EXPECT_TRUE(ads->rewardedShowing());
    engine.RunFor(0.9);
    EXPECT_EQ(rewards, 0);
    engine.RunFor(0.2);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(ads->rewardedShowing());
    ASSERT_EQ(analytics.Count("ad_impression"), 1u);
    EXPECT_TRUE(analytics.Contains("ad_impression", "ad_type", "Rewarded"));
    EXPECT_TRUE(analytics.Contains("ad_impression", "ad_unit_id", "rewarded-unit"));
}

// "Get Cash" then "Get Light" while the cash ad is still up: the ad on screen pays the cash it
// was shown for, once; the request that found an ad already showing gets nothing and is not
// reported as an impression.
TEST_F(Ads, ARequestWhileAnAdIsShowingNeverTakesOverItsReward) {
    engine.Frame();
    int cash = 0, light = 0;
    ads->ShowRewardedAd([&] { ++cash; });
    engine.RunFor(0.5);
    ads->ShowRewardedAd([&] { ++light; });
    engine.RunFor(3.0);
    EXPECT_EQ(cash, 1);
    EXPECT_EQ(light, 0);
    EXPECT_EQ(analytics.Count("ad_impression"), 1u);

    // The next request, once the ad is over, is served and pays only its own action.
    ads->ShowRewardedAd([&] { ++light; });
    engine.RunFor(3.0);
    EXPECT_EQ(cash, 1);
    EXPECT_EQ(light, 1);
    EXPECT_EQ(analytics.Count("ad_impression"), 2u);
}

TEST_F(Ads, WithoutFillNothingIsGivenAndALaterAdRunsOnlyItsOwnAction) {
    engine.Frame();
    ::setenv("SUPERMARKET_ADS_FILL", "0", 1);
    int unfilled = 0, filled = 0;
    ads->ShowRewardedAd([&] { ++unfilled; });
    engine.RunFor(2.0);
    EXPECT_EQ(unfilled, 0);
    EXPECT_EQ(analytics.Count("ad_impression"), 0u);

    ::setenv("SUPERMARKET_ADS_FILL", "1", 1);
    ads->ShowRewardedAd([&] { ++filled; });
    engine.RunFor(2.0);
    EXPECT_EQ(unfilled, 0);
    EXPECT_EQ(filled, 1);
}

TEST_F(Ads, AnActionThatAsksForAnotherAdIsSafe) {
    engine.Frame();
    ::setenv("SUPERMARKET_ADS_LATENCY_SECONDS", "0.2", 1);
    int runs = 0;
    std::function<void()> again = [&] {
        if (++runs < 3) ads->ShowRewardedAd(again);
    };
    ads->ShowRewardedAd(again);
    engine.RunFor(2.0);
    EXPECT_EQ(runs, 3);
}

TEST_F(Ads, ABadLatencySettingFallsBackToASecond) {
    engine.Frame();
    ::setenv("SUPERMARKET_ADS_LATENCY_SECONDS", "soon", 1);
    int rewards = 0;
    ads->ShowRewardedAd([&] { ++rewards; });
    EXPECT_TRUE(log.ContainsFragment("ads_latency_seconds", LogLevel::Error));
    engine.RunFor(1.1);
    EXPECT_EQ(rewards, 1);
}

TEST_F(Ads, MrecSwitchesAndLogs) {
    engine.Frame();
    ads->ShowMrec();
    EXPECT_TRUE(ads->mrecVisible());
    ads->HideMrec();
    EXPECT_FALSE(ads->mrecVisible());
    ASSERT_GE(log.lines().size(), 2u);
    EXPECT_TRUE(log.Contains("Showing MRec"));
    EXPECT_TRUE(log.Contains("Hiding MRec"));
    EXPECT_TRUE(log.ContainsFragment("Hiding MRec", LogLevel::Error));
}

} // namespace
