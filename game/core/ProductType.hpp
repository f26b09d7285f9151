#pragma once

#include <cstdint>
#include <string_view>

namespace game {

/// Every product, saved as its number; the numbers are part of the save format
/// and must never change. Shelf is the content of a box holding a shelf unit.
enum class ProductType : std::int32_t {
    Flour = 0,
    SlicedBread = 1,
    Oil = 2,
    Pasta = 3,
    Sugar = 4,
    Cereal = 5,
    Coffee = 6,
    Milk = 7,
    Cheese = 8,
    Water = 9,
    BlackTea = 10,
    Eggs = 11,
    ChickenMeat = 12,
    BeefMeat = 13,
    Penne = 14,
    Fries = 15,
    Bun = 16,
    AppleJuice = 17,
    Beer = 18,
    GreenPeas = 19,
    PotatoPops = 20,
    OrangeJuice = 21,
    IceTea = 22,
    MaxiCone = 23,
    GrapeJuice = 24,
    ChibbyCereal = 25,
    ChokipikCereal = 26,
    Yougart = 27,
    Shelf = 28,
    GreenShirt = 29,
    RedShirt = 30,
    yellowShirt = 31,
    BlackShirtT = 32,
    BlueShirtT = 33,
    GreenShirtT = 34,
    OrangeShirtT = 35,
    PurpleShirtT = 36,
    RedShirtT = 37,
    WhiteShirtT = 38,
    BlackPent = 39,
    BluePent = 40,
    GrayPent = 41,
    GreenPent = 42,
    RedPent = 43,
    BlueshortMan = 44,
    PurpleShortMan = 45,
    RedShirtLady = 46,
    YellowShirtLady = 47,
    PurpleShirtLady = 48,
    RedShortLady = 49,
    YellowShortLady = 50,
    BrownCoat = 51,
    GrayCoat = 52,
};

/// Number of values (0 to 52, no gaps); saved numbers outside the range are rejected.
constexpr std::int32_t EnumValueCount(ProductType) { return 53; }

/// The value's name as written above ("Flour", "yellowShirt"); "" for a number outside the range.
std::string_view ProductTypeName(ProductType type);

} // namespace game
