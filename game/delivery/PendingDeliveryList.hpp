#pragma once

#include "engine/core/Fields.hpp"
#include "game/core/ProductAmounts.hpp"

#include <cstdint>
#include <vector>

namespace game {

/// What "PendingDeliveries" holds: {"list":[...],"usedBoxes":[...]}. `list` is the order lines;
/// `usedBoxes[i]` counts the boxes of line i emptied onto a shelf or set down as a unit. Saves
/// written before the count existed have no "usedBoxes": a placed line there counts one box used.
struct PendingDeliveryList {
    std::vector<ProductAmounts> list;
    std::vector<std::int32_t> usedBoxes;

    FIELDS(list, usedBoxes)
};

} // namespace game
