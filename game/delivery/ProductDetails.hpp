#pragma once

#include "engine/core/GameObject.hpp"
#include "game/core/ProductAmounts.hpp"

#include <cstdint>

namespace engine {
class Button;
class Image;
class Text;
} // namespace engine

namespace game {

class ProductsHandler;

/// One row of the laptop's order list: a product, the number of boxes to order (0 to 10) and
/// the button that adds them to the cart. A row the store level has not reached is covered by
/// its lock and takes no input.
class ProductDetails : public engine::Component {
public:
    static constexpr std::int32_t MaxBoxes = 10;

    engine::Ref<engine::Image> itemImg;            ///< the product's picture
    engine::Ref<engine::Text> productQuantityInBox; ///< items per box ("12")
    engine::Ref<engine::Text> unitPrice;           ///< price of one item
    engine::Ref<engine::Text> amount;              ///< boxes chosen
    engine::Ref<engine::Text> totalPrice;          ///< price of the boxes chosen
    engine::Ref<engine::Text> productName;         ///< the name in the chosen language
    engine::Ref<engine::Button> plus;
    engine::Ref<engine::Button> minus;
    engine::Ref<engine::Button> addToCart;
    ProductAmounts myProductAmount;                ///< the catalogue entry; totalAmount is the count chosen
    engine::Ref<ProductsHandler> productsHandler;  ///< the cart
    engine::Ref<engine::GameObject> tut;           ///< hint shown after adding while "LaptopTut" is not 1; may be null
    std::int32_t myOpening = 0;                    ///< stored store level from which the row is unlocked
    engine::Ref<engine::GameObject> lockObj;       ///< the lock overlay; its first child's label has the message

    FIELDS(itemImg, productQuantityInBox, unitPrice, amount, totalPrice, productName, plus, minus, addToCart,
           myProductAmount, productsHandler, tut, myOpening, lockObj)

    /// Each time the row is shown: the lock from the saved "PlayerLevel", then ResetAll.
    void OnEnable() override;

    /// One more box, up to 10.
    void Plus();
    /// One box fewer, down to 0.
    void Minus();
    /// Appends the chosen boxes to the cart as a new line and puts the row back to one box.
    void AddToCart();
    /// One box; prices, the translated name and the lock text refreshed.
    void ResetAll();

    /// True while the saved "PlayerLevel" (default 0) is below myOpening.
    bool IsLocked() const;

private:
    /// Shows the count and the price of the boxes chosen.
    void ShowCount();
    /// True (after a warning) when the row is locked and must not take `what`.
    bool RefusedWhileLocked(const char* what) const;
};

} // namespace game
