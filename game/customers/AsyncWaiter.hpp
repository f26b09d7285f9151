#pragma once

#include "engine/core/Task.hpp"

#include <functional>

namespace game {

struct AsyncWaiter {
    /// Completes once `condition` holds: tested at once, then every 100 ms of real time.
    static engine::Task WaitUntilAsync(std::function<bool()> condition);
};

} // namespace game
