#include "game/frontend/RemoteConfigHandler.hpp"

#include "engine/core/Log.hpp"

#include <future>
#include <memory>
#include <string>

namespace game {

void RemoteConfigHandler::Start() { StartAsync(CheckDependencies()); }

engine::Task RemoteConfigHandler::CheckDependencies() {
    auto check = std::make_shared<std::future<engine::DependencyStatus>>(engine::Analytics::CheckAndFixDependenciesAsync());
    // The answer is taken on the main thread, never before the next frame, so a headless run
    // gets it at the same frame every time.
    co_await engine::NextFrame{};
    dependencyStatus = check->get();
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
