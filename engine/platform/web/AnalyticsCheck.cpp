// A page has no threads: the dependency check answers at once, and the future it returns is
// ready, so whoever polls it never waits.

#include "engine/platform/AnalyticsCheck.hpp"

namespace engine {

std::future<DependencyStatus> Analytics::CheckAndFixDependenciesAsync() {
    std::promise<DependencyStatus> answer;
    answer.set_value(detail::DependencyCheck()());
    return answer.get_future();
}

bool Analytics::WaitForChecks(std::chrono::milliseconds) { return true; }

} // namespace engine
