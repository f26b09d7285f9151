#pragma once

#include "engine/core/Fields.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Sprite.hpp"
#include "game/core/ProductType.hpp"

#include <cstdint>
#include <string>

namespace game {

/// The one product record: a catalogue entry, a laptop row, an order line, a
/// pending delivery, a box's content and a shelf's product. Saved as JSON, so
/// the field names and their order are part of the save format.
struct ProductAmounts {
    std::string name;           // English name; also the translation key
    std::string arabicName;
    std::string portugueseName;
    ProductType myProductType = ProductType::Flour;
    std::int32_t totalAmount = 0; // boxes chosen or ordered
    float deliveryTime = 0.0f;    // countdown ticks
    float myPrice = 0.0f;         // price of one box
    float myItemPrice = 0.0f;     // cost of one item, the lowest selling price
    float marketPrice = 0.0f;
    float maxMarketPrice = 0.0f;
    bool isCompleted = false;
    bool isPlaced = false;
    std::int32_t deliveryNum = 0;
    engine::Ref<engine::Sprite> mySprite; // only meaningful on catalogue entries
    std::int32_t light = 0;               // light price of ending a delivery at once

    FIELDS(name, arabicName, portugueseName, myProductType, totalAmount, deliveryTime, myPrice, myItemPrice,
           marketPrice, maxMarketPrice, isCompleted, isPlaced, deliveryNum, mySprite, light)
    bool operator==(const ProductAmounts&) const = default;
};

} // namespace game
