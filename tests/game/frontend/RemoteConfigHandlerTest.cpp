#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Analytics.hpp"
#include "game/frontend/RemoteConfigHandler.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <ostream>
#include <string>
#include <thread>

using namespace engine;

namespace {

constexpr const char* Unresolved = "Could not resolve all analytics dependencies: ";

// A fresh start: collection off, as the SDK starts, with a capture to see what gets through.
class RemoteConfig : public ::testing::Test {
protected:
    Engine engine;
    LogCapture log;
    AnalyticsCapture analytics;
    game::RemoteConfigHandler* handler = nullptr;

    void SetUp() override { Analytics::SetCollectionEnabled(false); }
    void TearDown() override {
        ::unsetenv("SUPERMARKET_ANALYTICS_DEPENDENCIES");
        Analytics::SetDependencyCheck({});
    }
    void Start() {
        handler = GameObject::Create("RemoteConfigHandler")->AddComponent<game::RemoteConfigHandler>();
    }
    bool Answered() const {
        return analytics.Count(Analytics::EventLogin) > 0 || log.ContainsFragment(Unresolved, LogLevel::Error);
    }
    // The check runs on a worker thread in real time while a stepped frame takes none, so
    // frames are run until the answer has been taken (the bound only keeps a fault from hanging).
    bool RunUntilAnswered() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp) {
            engine.Frame();
            if (Answered()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

struct DependencyCase {
    const char* setting;
    DependencyStatus status;
};
void PrintTo(const DependencyCase& c, std::ostream* out) { *out << (c.setting ? c.setting : "unset"); }

class RemoteConfigStatus : public RemoteConfig, public ::testing::WithParamInterface<DependencyCase> {};

// Events logged before the answer and after a failed one are dropped, never kept for later.
TEST_P(RemoteConfigStatus, CollectsOnlyAfterTheDependenciesAreFound) {
    const DependencyCase& c = GetParam();
    if (c.setting) ::setenv("SUPERMARKET_ANALYTICS_DEPENDENCIES", c.setting, 1);
    Start();
    Analytics::LogEvent("before", "p", "v");
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_EQ(handler->dependencyStatus, c.status);
    Analytics::LogEvent("after", "p", "v");
    engine.RunFor(1.0);
    EXPECT_EQ(analytics.Count("before"), 0u);
    if (c.status == DependencyStatus::Available) {
        EXPECT_EQ(analytics.Count(Analytics::EventLogin), 1u);
        EXPECT_EQ(analytics.Count("after"), 1u) << "collection is on";
        EXPECT_TRUE(log.lines().empty());
    } else {
        EXPECT_TRUE(analytics.events().empty()) << "analytics stays off";
        EXPECT_TRUE(log.ContainsFragment(std::string(Unresolved) + DependencyStatusName(c.status), LogLevel::Error));
    }
}

INSTANTIATE_TEST_SUITE_P(Statuses, RemoteConfigStatus,
                         ::testing::Values(DependencyCase{nullptr, DependencyStatus::Available},
                                           DependencyCase{"UnavailableMissing", DependencyStatus::UnavailableMissing},
                                           DependencyCase{"UnavailableUpdating", DependencyStatus::UnavailableUpdating},
                                           DependencyCase{"no such status", DependencyStatus::UnavailableOther}),
                         [](const ::testing::TestParamInfo<DependencyCase>& c) {
                             return std::string(DependencyStatusName(c.param.status));
                         });

// A check that takes its time holds up no frame: the game runs on, collecting nothing, and
// takes the answer in the first frame after it is there.
TEST_F(RemoteConfig, ASlowCheckNeverHoldsUpAFrame) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Analytics::SetDependencyCheck([released] {
        // Bounded, so a frame that does wait for the check fails the test instead of hanging it.
        released.wait_for(std::chrono::seconds(20));
        return DependencyStatus::Available;
    });
    Start();
    for (int frame = 0; frame < 30; ++frame) engine.Frame();
    EXPECT_EQ(handler->dependencyStatus, DependencyStatus::UnavailableOther) << "still being checked";
    Analytics::LogEvent("while checking", "p", "v");
    release.set_value();
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_EQ(handler->dependencyStatus, DependencyStatus::Available);
    EXPECT_EQ(analytics.Count("while checking"), 0u);
    EXPECT_EQ(analytics.Count(Analytics::EventLogin), 1u);
}

} // namespace
