#pragma once

#include <cstdint>

namespace game {

/// The game's sounds; each is mapped to a clip by the sound table.
enum class SoundName : std::int32_t {
    None = 0,
    Background = 1,
    ButtonClick = 2,
    CashCollect = 3,
    CheckIn = 4,
    CheckOut = 5,
    CollectPoints = 6,
    ItemPickAndGrab = 7,
    Notification = 8,
    OpenBox = 9,
    CardPayment = 10,
    CashPaymentSound = 11,
    Placing = 12,
    ProductBill = 13,
    TapSound = 14,
    ThrowBox = 15,
};

constexpr std::int32_t EnumValueCount(SoundName) { return 16; }

} // namespace game
