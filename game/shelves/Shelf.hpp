#pragma once

#include "engine/core/Fields.hpp"
#include "engine/core/Object.hpp"
#include "game/core/ProductAmounts.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class BoxCollider;
class Transform;
} // namespace engine

namespace game {

/// The saved state of one shelf, stored whole as JSON. The object references are
/// only meaningful within one run.
struct Shelf {
    bool isOccupied = false;             ///< a product is assigned
    std::int32_t currentItemIndex = 0;   ///< items on the shelf (landed, not sold)
    std::int32_t currentTakenIndex = 0;  ///< of those, promised to shopping customers
    std::vector<engine::Ref<engine::Transform>> objectT; ///< the items landed on the shelf, highest slot first
    engine::Ref<engine::BoxCollider> shelfC; ///< set in the scene; nothing reads it
    ProductAmounts product;              ///< the product held
    float currentItemPrice = 0.0f;       ///< selling price of one item

    FIELDS(isOccupied, currentItemIndex, currentTakenIndex, objectT, shelfC, product, currentItemPrice)
    bool operator==(const Shelf&) const = default;

    /// Items for sale: occupied, at least one item, and not every item promised.
    bool HasGoods() const { return isOccupied && currentItemIndex > 0 && currentTakenIndex != currentItemIndex; }
    /// Items still free for new demands.
    std::int32_t FreeCount() const { return currentItemIndex - currentTakenIndex; }
};

} // namespace game
