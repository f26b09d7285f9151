#pragma once

#include "game/core/Product.hpp"
#include "game/core/ProductAmounts.hpp"
#include "game/core/Singleton.hpp"

#include <vector>

namespace game {

/// The catalogue: one entry per product offered, and the item templates.
class AllProducts : public Singleton<AllProducts> {
public:
    std::vector<ProductAmounts> allProducts;
    std::vector<engine::Ref<Product>> allProductObjects;
    bool test = false; ///< editor-time switch; no effect at run time

    FIELDS(allProducts, allProductObjects, test)

    /// The catalogue list of the scene's instance.
    static const std::vector<ProductAmounts>& AllProduct();
    /// The item templates of the scene's instance.
    static const std::vector<engine::Ref<Product>>& AllProductObjects();

    /// First catalogue entry of `type`, or null.
    static const ProductAmounts* FindProduct(ProductType type);
    /// First template whose product is of `type`, or null.
    static Product* FindProductObject(ProductType type);
};

} // namespace game
