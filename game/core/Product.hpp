#pragma once

#include "engine/core/GameObject.hpp"
#include "game/core/ProductAmounts.hpp"

namespace game {

/// On every item object: on a shelf, in a box, in a bag, on the counter.
class Product : public engine::Component {
public:
    ProductAmounts product;     ///< which product; on templates its type is how the template is found
    bool isPicked = false;      ///< taken from its shelf by a customer; never cleared
    bool canCheckout = false;   ///< may be scanned now
    float myCurrentPrice = 0.0f; ///< selling price of this item, charged at checkout

    FIELDS(product, isPicked, canCheckout, myCurrentPrice)
};

} // namespace game
