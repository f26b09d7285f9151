#include "game/frontend/RemoteConfigHandler.hpp"

#include "engine/core/Log.hpp"

#include <chrono>
#include <future>
#include <string>

namespace game {

void RemoteConfigHandler::Start() { StartAsync(CheckDependencies()); }

engine::Task RemoteConfigHandler::CheckDependencies() {
    std::future<engine::DependencyStatus> check = engine::Analytics::CheckAndFixDependenciesAsync();
    // Polled once a frame and taken only when it is there: a slow check never holds up a frame.
    // A plain loop, not WaitUntil: GCC 12 can destroy a capturing lambda in a co_await twice.
    while (check.wait_for(std::chrono::seconds(0)) != std::future_status::ready) co_await engine::NextFrame{};
    dependencyStatus = check.get();
    if (dependencyStatus == engine::DependencyStatus::Available)
        InitializeAnalytics();
    else
        engine::Log::Error(std::string("Could not resolve all analytics dependencies: ") +
                           engine::DependencyStatusName(dependencyStatus));
}

void RemoteConfigHandler::InitializeAnalytics() {
    engine::Analytics::SetCollectionEnabled(true);
    engine::Analytics::LogEvent(engine::Analytics::EventLogin, {});
}

} // namespace game
