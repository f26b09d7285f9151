#pragma once

#include "game/scenes/StoreContent.hpp"

#include <vector>

namespace engine {
class Button;
class GameObject;
class ScrollView;
class Text;
class Transform;
} // namespace engine

namespace game {
class PendingDelivery;
class ProductDetails;
class ProductsHandler;
class TutorialManager;
} // namespace game

namespace game::scene {

/// The laptop's order screen, "HUD/Laptop Panel": a scrolling list of product rows (picture,
/// name, items per box, item price, minus / count / plus, price of the boxes, add to cart, lock),
/// and the cart bar with the boxes, the total, clear, the bank and buy.
struct LaptopScreen {
    engine::GameObject* panel = nullptr;
    engine::Button* close = nullptr;
    engine::Text* cash = nullptr;           ///< the saved cash, kept up to date by the HUD
    engine::ScrollView* list = nullptr;     ///< "Products"; its content holds one row per product
    std::vector<ProductDetails*> rows;      ///< unlocked levels first, catalogue order within a level
    ProductsHandler* cart = nullptr;        ///< on the panel object
    engine::Button* clear = nullptr;
    engine::Button* bank = nullptr;         ///< "Get More": opens the HUD's bank popup; clicked for the player when cash is short
    engine::Button* buy = nullptr;
    engine::GameObject* tutHint = nullptr;  ///< "Buy Hint", pointing at buy during the laptop stage
};

/// Row height in canvas units.
inline constexpr float LaptopRowHeight = 180.0f;

/// Builds the inactive laptop panel under `hudRoot` with a row for every catalogue entry; each
/// row's product is the first of `products` (the scene's catalogue entries, pictures included)
/// of its type.
LaptopScreen BuildLaptopScreen(engine::Transform* hudRoot, const std::vector<CatalogueEntry>& catalogue,
                               const std::vector<ProductAmounts>& products);

/// Wires the screen to the scene's managers: bought lines go to `pending`; Get More opens `bank`
/// (the HUD's popup of the ways to get more); the first paid order moves the tutorial on to the
/// delivery stage.
void WireLaptopScreen(LaptopScreen& screen, PendingDelivery* pending, engine::GameObject* bank,
                      TutorialManager* tutorial);

} // namespace game::scene
