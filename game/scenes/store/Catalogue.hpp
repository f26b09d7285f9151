#pragma once

#include <string>
#include <string_view>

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

/// Two letters for the picture of a product called `name` (in the language shown): the
/// initials of a name of several words, else its start. Arabic letters stand apart, each in its
/// own form, the first on the right.
std::string ProductInitials(std::string_view name);

} // namespace game::scene
