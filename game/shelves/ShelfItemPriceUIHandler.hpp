#pragma once

#include "engine/core/GameObject.hpp"
#include "game/core/ProductAmounts.hpp"

#include <cstdint>

namespace engine {
class Button;
class Image;
class Slider;
class Text;
} // namespace engine

namespace game {

class ShelfHandler;

/// The price panel: a slider between a shelf's unit cost and its product's highest market price.
/// A price above the reference (the higher of the opening price and the market price) costs light,
/// counted one step at a time as the slider moves; a booster sets the top price outright.
class ShelfItemPriceUIHandler : public engine::Component {
public:
    engine::Ref<ShelfHandler> currentShelf;
    engine::Ref<engine::Text> cost;         ///< the shelf's price when the panel opened
    engine::Ref<engine::Text> currentPrice; ///< the slider's price
    engine::Ref<engine::Text> marketPrice;
    engine::Ref<engine::Text> profit;       ///< slider price minus the unit cost
    engine::Ref<engine::Text> lighting;     ///< the light cost
    engine::Ref<engine::Text> productName;
    engine::Ref<engine::Image> itemImg;
    engine::Ref<engine::Slider> priceSlider;
    ProductAmounts myProductAmount;
    float currentProductMarketPrice = 0.0f; ///< the reference price
    std::int32_t lights = 0;                ///< light cost of the slider's price
    engine::Ref<engine::Button> bank;       ///< clicked for the player who cannot pay
    engine::Ref<engine::GameObject> priceDone;
    engine::Ref<engine::Image> priceDoneItemImg;
    engine::Ref<engine::Text> priceDoneTxt;

    FIELDS(currentShelf, cost, currentPrice, marketPrice, profit, lighting, productName, itemImg, priceSlider,
           myProductAmount, currentProductMarketPrice, lights, bank, priceDone, priceDoneItemImg, priceDoneTxt)

    /// The panel of the store scene, once it has been created; else null.
    static ShelfItemPriceUIHandler* Instance();

    void Awake() override;
    /// Listens to the slider from now on.
    void Start() override;

    /// Fills the panel for `selectedShelf`, whose price is `price`.
    void SetMe(float price, ShelfHandler* selectedShelf);
    /// Texts and light cost for the slider price `val`.
    void SetUIOnSlider(float val);
    /// Pays the light cost and gives the slider's price to the shelf and its items.
    void Save();
    /// Spends one booster (and the light shown) on the highest market price.
    void Boost();
    /// The panel's close button: hides the panel and gives the player back movement and look.
    void Close();

private:
    /// Runs `bank`'s actions after closing the panel and showing the not-enough popup.
    void Refuse();
    /// Gives `price` to the shelf record and every item on it, saves, marks the tutorial stage done.
    void Apply(float price);

    bool filling_ = false; ///< SetMe is moving the slider; those changes are not the player's

    static inline engine::Ref<ShelfItemPriceUIHandler> instance_;
};

} // namespace game
