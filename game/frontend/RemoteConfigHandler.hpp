#pragma once

#include "engine/core/Task.hpp"
#include "engine/platform/Analytics.hpp"
#include "game/core/SingletonDoNotDestroy.hpp"

namespace game {

/// Starts the analytics SDK: checks its dependencies in the background, then switches
/// collection on and logs the log-in event. Lives for the whole run.
class RemoteConfigHandler : public SingletonDoNotDestroy<RemoteConfigHandler> {
public:
    engine::DependencyStatus dependencyStatus = engine::DependencyStatus::UnavailableOther;

    /// Starts the dependency check.
    void Start() override;
    /// Switches collection on and logs the predefined log-in event.
    void InitializeAnalytics();

private:
    engine::Task CheckDependencies();
};

} // namespace game
