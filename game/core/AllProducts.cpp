/*
 * Looks up products in the scene's catalogue, which must exist before a call. Both searches return
 * the first match in list order; FindProduct's result points into the list, so changing the list
 * can invalidate it.
 */
#include "game/core/AllProducts.hpp"

namespace game {

const std::vector<ProductAmounts>& AllProducts::AllProduct() { return Instance()->allProducts; }

const std::vector<engine::Ref<Product>>& AllProducts::AllProductObjects() { return Instance()->allProductObjects; }

const ProductAmounts* AllProducts::FindProduct(ProductType type) {
    for (const ProductAmounts& entry : AllProduct())
        if (entry.myProductType == type) return &entry;
    return nullptr;
}

Product* AllProducts::FindProductObject(ProductType type) {
    for (const auto& item : AllProductObjects())
        if (item && item->product.myProductType == type) return item.get();
    return nullptr;
}

} // namespace game
