// The desktop runs the dependency check on a thread of its own, as the SDK does, so a slow one
// never holds up a frame.

#include "engine/platform/AnalyticsCheck.hpp"

#include "engine/core/StopRequest.hpp"

#include <mutex>
#include <thread>

namespace engine {
namespace {

/// Checks still running on their worker threads. Never destroyed: a detached worker may finish
/// after main has returned.
struct InFlight {
    std::mutex mutex;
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
    }).detach();
    return result;
}

bool Analytics::WaitForChecks(std::chrono::milliseconds limit) {
    InFlight& checks = Checks();
    std::unique_lock lock(checks.mutex);
    const auto until = std::chrono::steady_clock::now() + limit;
    // Looked at every millisecond, with a relative sleep: a stop request cannot notify, and a
    // wait until a deadline of the steady clock hangs under a shifted clock (faketime).
    while (checks.running > 0 && !StopRequest::Raised() && std::chrono::steady_clock::now() < until) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
    }
    return checks.running == 0;
}

} // namespace engine
