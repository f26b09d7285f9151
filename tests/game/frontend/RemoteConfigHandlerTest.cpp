#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Analytics.hpp"
#include "game/frontend/RemoteConfigHandler.hpp"
#include "tests/support/CaseName.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;

namespace {

struct DependencyCase {
    const char* setting;
    DependencyStatus status;
};

class RemoteConfig : public ::testing::TestWithParam<DependencyCase> {
protected:
    void TearDown() override {
        ::unsetenv("SUPERMARKET_ANALYTICS_DEPENDENCIES");
        Analytics::SetCollectionEnabled(true);
    }
};

TEST_P(RemoteConfig, StartsAnalyticsOnlyWhenTheDependenciesAreThere) {
    const DependencyCase& c = GetParam();
    if (c.setting) ::setenv("SUPERMARKET_ANALYTICS_DEPENDENCIES", c.setting, 1);
    Engine engine;
    LogCapture log;
    AnalyticsCapture analytics;
    Analytics::SetCollectionEnabled(false);
    auto* handler = GameObject::Create("RemoteConfigHandler")->AddComponent<game::RemoteConfigHandler>();
    engine.Frame();
    EXPECT_EQ(handler->dependencyStatus, DependencyStatus::UnavailableOther) << "the answer comes back a frame later";
    engine.Frame();
    EXPECT_EQ(handler->dependencyStatus, c.status);
    Analytics::LogEvent("probe", "p", "v");
    if (c.status == DependencyStatus::Available) {
        EXPECT_EQ(analytics.Count(Analytics::EventLogin), 1u);
        EXPECT_EQ(analytics.Count("probe"), 1u) << "collection is on";
        EXPECT_TRUE(log.lines().empty());
    } else {
        EXPECT_EQ(analytics.Count(Analytics::EventLogin), 0u);
        EXPECT_EQ(analytics.Count("probe"), 0u) << "analytics stays off";
        EXPECT_TRUE(log.ContainsFragment(DependencyStatusName(c.status), LogLevel::Error));
    }
}

INSTANTIATE_TEST_SUITE_P(Statuses, RemoteConfig,
                         ::testing::Values(DependencyCase{nullptr, DependencyStatus::Available},
                                           DependencyCase{"UnavailableMissing", DependencyStatus::UnavailableMissing},
                                           DependencyCase{"UnavailableUpdating", DependencyStatus::UnavailableUpdating},
                                           DependencyCase{"no such status", DependencyStatus::UnavailableOther}),
                         [](const ::testing::TestParamInfo<DependencyCase>& param) {
                             return param.param.setting ? test::CaseName(param.param.setting) : std::string("NoSetting");
                         });

} // namespace
