/*
 * Repairs the float fields of one loaded product record in place, testing each against its range
 * with the catalogue entry of the same type as fallback.
 */
#include "game/core/SavedRanges.hpp"

#include "game/core/AllProducts.hpp"

#include <string>

namespace game::SavedRanges {

void CheckProduct(std::string_view key, ProductAmounts& product) {
    const ProductAmounts* catalogue = AllProducts::FindProduct(product.myProductType);
    // Copied by value, so a null catalogue pointer still leaves a default record to fall back on.
    const ProductAmounts defaults = catalogue ? *catalogue : ProductAmounts{};
    // A key of "P" makes the price field report as "P.myPrice".
    const std::string at = std::string(key) + ".";
    product.deliveryTime = DeliveryTime.Check(at + "deliveryTime", product.deliveryTime, defaults.deliveryTime);
    product.myPrice = Price.Check(at + "myPrice", product.myPrice, defaults.myPrice);
    product.myItemPrice = Price.Check(at + "myItemPrice", product.myItemPrice, defaults.myItemPrice);
    product.marketPrice = Price.Check(at + "marketPrice", product.marketPrice, defaults.marketPrice);
    product.maxMarketPrice = Price.Check(at + "maxMarketPrice", product.maxMarketPrice, defaults.maxMarketPrice);
}

} // namespace game::SavedRanges
