/*
 * Turns a product number into its spelled name by using the number, once range-checked, as an
 * index into a fixed table.
 */
#include "game/core/ProductType.hpp"

#include <array>

namespace game {

namespace {

// The position is the enum number: index 28 holds "Shelf" because Shelf = 28, so a name inserted
// midway would shift all later ones.
constexpr std::array<std::string_view, 53> Names = {
    "Flour",
    "SlicedBread",
    "Oil",
    "Pasta",
    "Sugar",
    "Cereal",
    "Coffee",
    "Milk",
    "Cheese",
    "Water",
    "BlackTea",
    "Eggs",
    "ChickenMeat",
    "BeefMeat",
    "Penne",
    "Fries",
    "Bun",
    "AppleJuice",
    "Beer",
    "GreenPeas",
    "PotatoPops",
    "OrangeJuice",
    "IceTea",
    "MaxiCone",
    "GrapeJuice",
    "ChibbyCereal",
    "ChokipikCereal",
    "Yougart",
    "Shelf",
    "GreenShirt",
    "RedShirt",
    "yellowShirt",
    "BlackShirtT",
    "BlueShirtT",
    "GreenShirtT",
    "OrangeShirtT",
    "PurpleShirtT",
    "RedShirtT",
    "WhiteShirtT",
    "BlackPent",
    "BluePent",
    "GrayPent",
    "GreenPent",
    "RedPent",
    "BlueshortMan",
    "PurpleShortMan",
    "RedShirtLady",
    "YellowShirtLady",
    "PurpleShirtLady",
    "RedShortLady",
    "YellowShortLady",
    "BrownCoat",
    "GrayCoat",
};

} // namespace

std::string_view ProductTypeName(ProductType type) {
    const auto index = static_cast<std::int32_t>(type);
    // An enum can hold numbers it has no name for, so -1 or 53 gives an empty view instead of
    // indexing past the table.
    if (index < 0 || index >= EnumValueCount(type)) return {};
    return Names[static_cast<std::size_t>(index)];
}

} // namespace game
