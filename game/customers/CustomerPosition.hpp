#pragma once

#include "engine/core/Fields.hpp"
#include "engine/core/Object.hpp"

namespace engine {
class Transform;
}

namespace game {

class Customer;

/// One checkout queue slot; the counter holds four, the last one is served.
struct CustomerPosition {
    engine::Ref<Customer> customer;       ///< the customer in the slot, or none
    engine::Ref<engine::Transform> point; ///< where that customer stands
    bool isOccupied = false;

    FIELDS(customer, point, isOccupied)
};

} // namespace game
