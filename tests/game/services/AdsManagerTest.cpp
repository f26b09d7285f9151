#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/AdNetwork.hpp"
#include "engine/platform/Analytics.hpp"
#include "game/services/AdsManager.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace engine;
using game::AdsManager;

namespace {

// The manager against the in-process ad network: it starts 2 s after the manager, takes 1 s to
// initialise, and each load takes 1 s; an ad plays 1 s before its reward.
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
        for (const char* name : {"SUPERMARKET_ADS_FILL", "SUPERMARKET_ADS_LATENCY_SECONDS", "SUPERMARKET_ADS_MREC_FILL"})
            ::unsetenv(name);
    }
    AdNetwork& network() { return engine.GetService<AdNetwork>(); }
    bool RunUntilReady(double seconds = 6.0) {
        return engine.RunUntil([&] { return ads->Is_RewardedReady(); }, seconds);
    }
};

TEST_F(Ads, TheSdkStartsTwoSecondsLaterAndARewardArrivesAfterTheAd) {
    engine.Frame();
    EXPECT_EQ(ads->adUnitId, "rewarded-unit");
    EXPECT_EQ(ads->MRecAdUnitId, "mrec-unit");
    engine.RunFor(1.9);
    EXPECT_FALSE(network().IsInitialized());
    EXPECT_FALSE(ads->Is_RewardedReady());
    ASSERT_TRUE(RunUntilReady());
    EXPECT_TRUE(log.ContainsFragment("time scale", LogLevel::Error));

    int rewards = 0;
    ads->ShowRewardedAd([&] { ++rewards; });
    engine.Frame();
    EXPECT_TRUE(ads->rewardedShowing());
    engine.RunFor(0.8);
    EXPECT_EQ(rewards, 0);
    engine.RunFor(0.3);
    EXPECT_EQ(rewards, 1);
    ASSERT_EQ(analytics.Count("ad_impression"), 1u);
    EXPECT_TRUE(analytics.Contains("ad_impression", "ad_type", "Rewarded"));
    EXPECT_TRUE(analytics.Contains("ad_impression", "ad_unit_id", "rewarded-unit"));

    // The ad stays up after its reward until the player closes it; only then is the next loaded.
    EXPECT_FALSE(RunUntilReady(3.0));
    EXPECT_TRUE(ads->rewardedShowing());
    EXPECT_TRUE(ads->rewardEarned());
    network().CloseRewardedAd();
    EXPECT_FALSE(ads->rewardedShowing());
    EXPECT_TRUE(RunUntilReady(2.0)) << "closing the ad loads the next one";
    EXPECT_EQ(rewards, 1);
}

// "Get Cash" then "Get Light" while the cash ad is still up, before and after its reward: the
// ad on screen pays the cash it was shown for, once; a request that found an ad already showing
// gets nothing and is not reported as an impression.
TEST_F(Ads, ARequestWhileAnAdIsShowingNeverTakesOverItsReward) {
    ASSERT_TRUE(RunUntilReady());
    int cash = 0, light = 0;
    ads->ShowRewardedAd([&] { ++cash; });
    engine.RunFor(0.5);
    ads->ShowRewardedAd([&] { ++light; });
    engine.RunFor(1.0);
    ads->ShowRewardedAd([&] { ++light; });
    engine.RunFor(1.5);
    EXPECT_EQ(cash, 1);
    EXPECT_EQ(light, 0);
    EXPECT_EQ(analytics.Count("ad_impression"), 1u);

    // The next request, once the player has closed the ad and another is ready, pays only its
    // own action.
    network().CloseRewardedAd();
    ASSERT_TRUE(RunUntilReady(2.0));
    ads->ShowRewardedAd([&] { ++light; });
    engine.RunFor(1.5);
    EXPECT_EQ(cash, 1);
    EXPECT_EQ(light, 1);
    EXPECT_EQ(analytics.Count("ad_impression"), 2u);
}

// The failure of a request that found nothing ready can arrive after the next request put an ad
// on screen; that ad still pays its reward.
TEST_F(Ads, ALateDisplayFailureLeavesTheAdOnScreenItsReward) {
    ASSERT_TRUE(RunUntilReady());
    int rewards = 0;
    ads->ShowRewardedAd([&] { ++rewards; });
    engine.Frame();
    ASSERT_TRUE(ads->rewardedShowing());
    network().OnRewardedAdFailedToDisplayEvent(ads->adUnitId, AdError{AdNetwork::NotReady, "Ad not ready"}, AdInfo{});
    engine.RunFor(1.5);
    EXPECT_EQ(rewards, 1);
}

TEST_F(Ads, WithNothingLoadedTheActionNeverRunsAndALaterAdPaysOnlyItsOwn) {
    engine.Frame();
    int early = 0, later = 0;
    ads->ShowRewardedAd([&] { ++early; }); // before the SDK is up
    ASSERT_TRUE(RunUntilReady());
    ads->ShowRewardedAd([&] { ++later; });
    engine.RunFor(1.5);
    EXPECT_EQ(early, 0);
    EXPECT_EQ(later, 1);
}

TEST_F(Ads, WithoutFillNothingIsGivenAndTheLoadIsRetriedEverySecond) {
    ::setenv("SUPERMARKET_ADS_FILL", "0", 1);
    engine.RunFor(15.0); // the SDK is up after 3 s, then loads of 1 s each, 1 s apart
    int attempts = 0;
    for (const auto& line : log.lines())
        if (line.text.find("failed to load") != std::string::npos) ++attempts;
    EXPECT_GE(attempts, 5) << "a load of 1 s, then a retry 1 s after each failure, without end";
    EXPECT_LE(attempts, 7) << "never sooner than a second after the failure";
    int rewards = 0;
    ads->ShowRewardedAd([&] { ++rewards; });
    engine.RunFor(2.0);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(analytics.Count("ad_impression"), 0u);

    ::setenv("SUPERMARKET_ADS_FILL", "1", 1);
    ASSERT_TRUE(RunUntilReady(4.0)) << "the next retry fills";
    ads->ShowRewardedAd([&] { ++rewards; });
    engine.RunFor(1.5);
    EXPECT_EQ(rewards, 1);
}

TEST_F(Ads, AnAdClosedEarlyPaysNothingAndTheNextOneLoads) {
    ASSERT_TRUE(RunUntilReady());
    int rewards = 0;
    ads->ShowRewardedAd([&] { ++rewards; });
    engine.RunFor(0.5);
    network().CloseRewardedAd();
    engine.RunFor(2.0);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(analytics.Count("ad_impression"), 0u);
    EXPECT_TRUE(RunUntilReady(2.0));
}

TEST_F(Ads, AnActionThatAsksForAnotherAdIsSafe) {
    ::setenv("SUPERMARKET_ADS_LATENCY_SECONDS", "0.2", 1);
    ASSERT_TRUE(RunUntilReady());
    int runs = 0;
    std::function<void()> again = [&] {
        if (++runs < 3) ads->ShowRewardedAd(again);
    };
    ads->ShowRewardedAd(again);
    engine.RunFor(1.0);
    EXPECT_EQ(runs, 1) << "asked while its own ad is still up, so the second request shows nothing";
}

TEST_F(Ads, ABadLatencySettingFallsBackToASecond) {
    ::setenv("SUPERMARKET_ADS_LATENCY_SECONDS", "soon", 1);
    ASSERT_TRUE(RunUntilReady());
    int rewards = 0;
    ads->ShowRewardedAd([&] { ++rewards; });
    EXPECT_TRUE(log.ContainsFragment("ads_latency_seconds", LogLevel::Error));
    engine.RunFor(1.1);
    EXPECT_EQ(rewards, 1);
}

TEST_F(Ads, TheMediumRectangleFollowsShowAndHideAndReportsItsImpressions) {
    engine.Frame();
    ads->ShowMrec(); // asked for before the SDK is up, as the loading screen does
    EXPECT_TRUE(ads->mrecVisible());
    EXPECT_FALSE(network().mrecShown());
    engine.RunFor(4.5);
    EXPECT_TRUE(ads->Is_MRecReady());
    EXPECT_TRUE(network().mrecShown()) << "the view created at initialisation takes the wanted state";
    EXPECT_TRUE(log.ContainsFragment("Mrec Loaded: with: mrec-unit_And Ad Info Is ", LogLevel::Error));
    EXPECT_TRUE(analytics.Contains("ad_impression", "ad_type", "Big_Banner"));
    ads->HideMrec();
    EXPECT_FALSE(ads->mrecVisible());
    EXPECT_FALSE(network().mrecShown());
    EXPECT_TRUE(log.ContainsFragment("Showing MRec", LogLevel::Error));
    EXPECT_TRUE(log.ContainsFragment("Hiding MRec", LogLevel::Error));
}

// Showing the pause menu again and again shows the same ad: one impression per ad loaded, the
// next one with the refresh. An ad loaded while the view is hidden pays when first seen.
TEST_F(Ads, TheMediumRectanglePaysOneImpressionPerLoadedAd) {
    engine.RunFor(4.5); // created at initialisation, its first ad loaded, never shown
    ASSERT_TRUE(ads->Is_MRecReady());
    EXPECT_EQ(analytics.Count("ad_impression"), 0u) << "an ad nobody saw";
    for (int i = 0; i < 3; ++i) {
        ads->ShowMrec();
        engine.RunFor(1.0);
        ads->HideMrec();
        engine.RunFor(1.0);
    }
    EXPECT_EQ(analytics.Count("ad_impression"), 1u);
    ads->ShowMrec();
    engine.RunFor(31.0); // the refresh brings a new ad while the view is up
    EXPECT_EQ(analytics.Count("ad_impression"), 2u);
    EXPECT_TRUE(analytics.Contains("ad_impression", "ad_type", "Big_Banner"));
}

TEST_F(Ads, AnUnfilledMediumRectangleStaysEmptyUntilARefreshFills) {
    ::setenv("SUPERMARKET_ADS_MREC_FILL", "0", 1);
    engine.RunFor(4.5);
    EXPECT_FALSE(ads->Is_MRecReady());
    ::setenv("SUPERMARKET_ADS_MREC_FILL", "1", 1);
    engine.RunFor(7.0);
    EXPECT_TRUE(ads->Is_MRecReady()) << "a failed load is refreshed 5 s later";
}

} // namespace
