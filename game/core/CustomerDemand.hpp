#pragma once

#include "engine/core/Fields.hpp"
#include "game/core/ProductType.hpp"

#include <cstdint>

namespace game {

/// One line of a customer's shopping list.
struct CustomerDemand {
    ProductType type = ProductType::Flour;
    std::int32_t amount = 0; // at least 1 once the customer has formed it

    FIELDS(type, amount)
    bool operator==(const CustomerDemand&) const = default;
};

} // namespace game
