#pragma once

#include "engine/core/GameObject.hpp"
#include "game/core/ProductAmounts.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class Button;
class Text;
} // namespace engine

namespace game {

class PendingDelivery;

/// The laptop's cart: the order lines added by the rows, their total, and buying them from
/// the saved cash into the pending deliveries. Lives in memory only.
class ProductsHandler : public engine::Component {
public:
    engine::Ref<engine::Text> totalCartPrice;      ///< cart total
    engine::Ref<engine::Text> totalProducts;       ///< boxes in the cart
    std::vector<ProductAmounts> productAmounts;    ///< the cart lines, in the order added
    float productTotalPrice = 0.0f;                ///< dollars
    std::int32_t productTotalAmount = 0;           ///< boxes
    engine::Ref<PendingDelivery> pendingDelivery;  ///< where bought lines go
    engine::Ref<engine::Button> bank;              ///< clicked for the player when the cash does not suffice
    engine::Ref<engine::Button> buy;               ///< interactable only while the cart has lines
    engine::Ref<engine::Text> cartLinesTxt;        ///< the lines in the chosen language ("1 x Flour  2 x Oil"); may be null

    FIELDS(totalCartPrice, totalProducts, productAmounts, productTotalPrice, productTotalAmount, pendingDelivery,
           bank, buy, cartLinesTxt)

    /// Empties the cart when the laptop screen first becomes active.
    void Start() override;

    /// Adds `Price` to the total and shows it ("#0.00" below 1, else "#.00"); makes `buy` interactable.
    void CalculateTotalPrice(float Price);
    /// Adds `Amount` boxes to the count and shows it, and the lines.
    void CalculateTotalAmount(int Amount);
    /// An empty cart: totals 0, "$0.00" and "0", `buy` not interactable.
    void ClearAll();
    /// Logs the buy events; pays the cart from "Cash" and hands its lines to the pending
    /// deliveries, or (short of cash) clicks `bank` and shows the not-enough-cash popup with
    /// the cart kept. Either way the on-screen controls show again.
    void BuyAll();

    /// Money compared as whole cents, so a total equal to the cash as shown is affordable even
    /// when the two floats were summed in different orders.
    static bool CanAfford(float total, float cash);

private:
    /// Shows the cart's lines, each as its boxes and its product's catalogue name.
    void ShowLines();
};

} // namespace game
