#pragma once

#include "game/core/ProductAmounts.hpp"
#include "game/core/Singleton.hpp"

#include <cstdint>
#include <vector>

namespace game {

/// The pending deliveries and their countdowns. Only what stocking uses so far.
class PendingDelivery : public Singleton<PendingDelivery> {
public:
    enum class TimerState : std::int32_t {
        none = 0,       ///< no countdown has run since the scene started
        inProgress = 1,
        Ended = 2,      ///< every line is completed
    };

    std::vector<ProductAmounts> productAmounts; ///< every line ever bought, in order
    TimerState timerState = TimerState::none;

    FIELDS(productAmounts, timerState)

    /// Saves the list under "PendingDeliveries"; restarts the countdowns when none is running.
    void Save();
};

} // namespace game
