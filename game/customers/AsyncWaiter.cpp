/*
 * Suspends the calling coroutine between tests of a condition its frame owns.
 */
#include "game/customers/AsyncWaiter.hpp"

namespace game {

engine::Task AsyncWaiter::WaitUntilAsync(std::function<bool()> condition) {
    while (!condition()) co_await engine::WaitMilliseconds{100};
}

} // namespace game
