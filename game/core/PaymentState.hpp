#pragma once

#include <cstdint>

namespace game {

/// How a customer pays.
enum class PaymentState : std::int32_t {
    cash = 0,
    card = 1,
};

constexpr std::int32_t EnumValueCount(PaymentState) { return 2; }

} // namespace game
