#pragma once

#include "engine/core/Task.hpp"

#include <functional>

namespace game {

struct AsyncWaiter {
    /// Completes once `condition` holds: tested at once, then every 100 ms of real time.
    /// Pass a named lambda when it captures anything with a destructor (a Ref, a string):
    /// GCC 12 destroys a temporary closure in a co_await expression twice.
    static engine::Task WaitUntilAsync(std::function<bool()> condition);
};

} // namespace game
