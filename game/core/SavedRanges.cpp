#include "game/core/SavedRanges.hpp"

#include "game/core/AllProducts.hpp"

#include <algorithm>
#include <string>

namespace game::SavedRanges {

namespace {

ProductAmounts CatalogueDefaults(ProductType type) {
    const ProductAmounts* catalogue = AllProducts::FindProduct(type);
    return catalogue ? *catalogue : ProductAmounts{};
}

void CheckPrices(const std::string& at, ProductAmounts& product, const ProductAmounts& defaults) {
    product.myPrice = Price.Check(at + "myPrice", product.myPrice, defaults.myPrice);
    product.myItemPrice = Price.Check(at + "myItemPrice", product.myItemPrice, defaults.myItemPrice);
    product.marketPrice = Price.Check(at + "marketPrice", product.marketPrice, defaults.marketPrice);
    product.maxMarketPrice = Price.Check(at + "maxMarketPrice", product.maxMarketPrice, defaults.maxMarketPrice);
}

} // namespace

void CheckProduct(std::string_view key, ProductAmounts& product) {
    const ProductAmounts defaults = CatalogueDefaults(product.myProductType);
    const std::string at = std::string(key) + ".";
    product.deliveryTime = DeliveryTime.Check(at + "deliveryTime", product.deliveryTime, defaults.deliveryTime);
    CheckPrices(at, product, defaults);
}

void CheckPendingLine(std::string_view key, ProductAmounts& line, std::int32_t& usedBoxes) {
    const ProductAmounts defaults = CatalogueDefaults(line.myProductType);
    const std::string at = std::string(key) + ".";
    line.totalAmount = BoxesPerLine.Check(at + "totalAmount", line.totalAmount,
                                          std::clamp(line.totalAmount, BoxesPerLine.lowest, BoxesPerLine.highest));
    const engine::SaneRange<std::int32_t> used{0, line.totalAmount};
    usedBoxes = used.Check(at + "usedBoxes", usedBoxes, std::clamp(usedBoxes, used.lowest, used.highest));
    if (line.deliveryTime < 0.0f) {
        line.deliveryTime = 0.0f; // ended; a fractional last tick leaves a little below 0
    } else {
        const float whole = std::min(defaults.deliveryTime * static_cast<float>(line.totalAmount), DeliveryTime.highest);
        line.deliveryTime = DeliveryTime.Check(at + "deliveryTime", line.deliveryTime, DeliveryTime.Contains(whole) ? whole : 0.0f);
    }
    CheckPrices(at, line, defaults);
    line.light = LightPrice.Check(at + "light", line.light, LightPrice.Contains(defaults.light) ? defaults.light : 0);
}

} // namespace game::SavedRanges
