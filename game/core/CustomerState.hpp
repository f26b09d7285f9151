#pragma once

#include <cstdint>

namespace game {

/// Where a customer is in its visit.
enum class CustomerState : std::int32_t {
    none = 0,      // idle, available to be sent shopping
    atShelf = 1,   // has formed its demands and is shopping
    atCounter = 2, // has its items and belongs in the checkout queue
    goingOut = 3,  // served and leaving
};

constexpr std::int32_t EnumValueCount(CustomerState) { return 4; }

} // namespace game
