// The desktop runs the dependency check on a thread of its own, as the SDK does, so a slow one
// never holds up a frame.

#include "engine/platform/AnalyticsCheck.hpp"

#include "engine/core/StopRequest.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace engine {
namespace {

/// Checks still running on their worker threads. Never destroyed: a detached worker may finish
/// after main has returned.
struct InFlight {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
};

InFlight& Checks() {
    static InFlight* checks = new InFlight;
    return *checks;
}

} // namespace

std::future<DependencyStatus> Analytics::CheckAndFixDependenciesAsync() {
    std::function<DependencyStatus()> check = detail::DependencyCheck();
    std::promise<DependencyStatus> answer;
    std::future<DependencyStatus> result = answer.get_future();
    {
        std::lock_guard lock(Checks().mutex);
        ++Checks().running;
    }
    // Detached, unlike std::async, whose future would wait for a slow check when dropped.
    std::thread([check = std::move(check), answer = std::move(answer)]() mutable {
        answer.set_value(check());
        InFlight& checks = Checks();
        std::lock_guard lock(checks.mutex);
        --checks.running;
        checks.done.notify_all();
    }).detach();
    return result;
}

bool Analytics::WaitForChecks(std::chrono::milliseconds limit) {
    InFlight& checks = Checks();
    std::unique_lock lock(checks.mutex);
    const auto until = std::chrono::steady_clock::now() + limit;
    // Woken when a check ends; a stop request is looked at every few milliseconds.
    while (checks.running > 0 && !StopRequest::Raised() && std::chrono::steady_clock::now() < until)
        checks.done.wait_for(lock, std::chrono::milliseconds(5));
    return checks.running == 0;
}

} // namespace engine
