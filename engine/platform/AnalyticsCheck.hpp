#pragma once

// Between Analytics.cpp and the platform's way of running the dependency check
// (desktop/AnalyticsCheck.cpp on a worker thread, web/AnalyticsCheck.cpp at once).

#include "engine/platform/Analytics.hpp"

#include <functional>

namespace engine::detail {

/// What the check does now: the one a test set, else the status the setting names.
std::function<DependencyStatus()> DependencyCheck();

} // namespace engine::detail
