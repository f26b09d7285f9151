#include "engine/core/StopRequest.hpp"

#include <atomic>

namespace engine {

namespace {
// Lock-free, so a signal handler may store to it.
std::atomic<bool> raised{false};
static_assert(std::atomic<bool>::is_always_lock_free);
} // namespace

void StopRequest::Raise() noexcept { raised.store(true, std::memory_order_relaxed); }
bool StopRequest::Raised() noexcept { return raised.load(std::memory_order_relaxed); }
void StopRequest::Clear() noexcept { raised.store(false, std::memory_order_relaxed); }

} // namespace engine
