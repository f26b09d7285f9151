#pragma once

namespace game {
class AllProducts;
class StoreAssets;
struct Catalogue;
} // namespace game

namespace game::scene {

/// Builds "AllProducts" from `catalogue`: every product with its picture (made in `assets`), and
/// under the inactive "AllProducts/Product Templates" the item template of each product that stands
/// on a shelf, named after the product without its spaces.
AllProducts* BuildCatalogue(const Catalogue& catalogue, StoreAssets& assets);

} // namespace game::scene
