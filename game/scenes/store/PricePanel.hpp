#pragma once

namespace engine {
class Button;
class GameObject;
class Image;
class Slider;
class Text;
class Transform;
} // namespace engine

namespace game {
class ShelfItemPriceUIHandler;
}

namespace game::scene {

/// The contents of "HUD/Price Panel" and the boost confirmation "HUD/Price Done Panel".
struct PricePanel {
    engine::GameObject* panel = nullptr;
    engine::Text* cost = nullptr;
    engine::Text* currentPrice = nullptr;
    engine::Text* marketPrice = nullptr;
    engine::Text* profit = nullptr;
    engine::Text* lighting = nullptr;
    engine::Text* productName = nullptr;
    engine::Image* itemImg = nullptr;
    engine::Slider* priceSlider = nullptr;
    engine::Button* save = nullptr;
    engine::Button* boost = nullptr;
    engine::Button* close = nullptr;
    engine::GameObject* priceDone = nullptr; ///< inactive until a boost
    engine::Image* priceDoneItemImg = nullptr;
    engine::Text* priceDoneTxt = nullptr;
    engine::Button* priceDoneOk = nullptr;
};

/// Fills the (inactive) price panel object `panel` and adds the confirmation under `hudRoot`.
PricePanel BuildPricePanel(engine::GameObject* panel, engine::Transform* hudRoot);

/// Gives `handler` its widgets and wires the buttons; `bank` is clicked for a player who cannot pay.
void WirePricePanel(const PricePanel& widgets, ShelfItemPriceUIHandler* handler, engine::Button* bank);

} // namespace game::scene
