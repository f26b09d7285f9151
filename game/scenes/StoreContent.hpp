#pragma once

#include "engine/core/Math.hpp"
#include "game/core/ProductAmounts.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

/// The most the content files may ask for. Beyond these a store no longer fits a phone's memory
/// or frame time (a million customers, a pool of ten million coins); a larger value is taken as
/// the bound, with an error line.
namespace ContentBounds {
inline constexpr int Products = 128;      ///< catalogue entries: 53 product types, some twice at most
inline constexpr int Levels = 100;        ///< StoreLevels; XPThresholds one more
inline constexpr int Racks = 10;          ///< shelves in a unit
inline constexpr int SlotColumns = 12;
inline constexpr int SlotRows = 4;
inline constexpr int ItemsPerBox = SlotColumns * SlotRows; ///< a box empties onto one shelf
inline constexpr int ShelfUnits = 32;     ///< the store's own units
inline constexpr int AddedShelfUnits = 64; ///< units the player may add
inline constexpr int CounterSpots = 24;
inline constexpr int Denominations = 16;
inline constexpr int CurrencyPool = 50;   ///< notes or coins of each value
inline constexpr int DeliveryColumns = 10;
inline constexpr int DeliveryRows = 10;
inline constexpr int Customers = 32;
inline constexpr int Looks = 8;           ///< looks of each customer
inline constexpr float StoreMetres = 60.0f;    ///< the building's width and depth
inline constexpr float PavementMetres = 100.0f; ///< the pavement's width and depth
} // namespace ContentBounds

/// How an item template is drawn: a primitive of one colour.
enum class ItemShape { Box, RoundedBox, Cylinder, Sphere, Capsule };

/// One product of content/catalogue.json: its catalogue entry and its item model.
struct CatalogueEntry {
    ProductAmounts product;
    std::int32_t myOpening = 0; ///< store level from which the laptop sells it
    ItemShape shape = ItemShape::Box;
    engine::Vector3 size{0.15f, 0.2f, 0.1f}; ///< metres; a cylinder, sphere or capsule uses x as its diameter
    engine::Color color{0.8f, 0.8f, 0.8f, 1.0f};
};

/// content/catalogue.json: the products, the items a box holds and the XP table.
struct Catalogue {
    std::int32_t itemsPerBox = 12;
    std::vector<std::int32_t> XPThresholds;
    std::vector<std::int32_t> StoreLevels;
    std::vector<CatalogueEntry> products;
};

/// A shelf unit placed in the store; locked ones wait to be bought.
struct ShelfUnitPlacement {
    std::string name;             ///< object name; part of every saved shelf key of the unit
    engine::Vector3 position{0.0f};
    float yaw = 0.0f;             ///< degrees; 0 faces -Z (shelves open towards the front)
    bool locked = false;
    std::int32_t myOpening = 0;   ///< locked: store level from which it can be bought
    float cash = 0.0f;            ///< locked: its price
};

/// content/store.json: the store's layout and the scene's tunable numbers.
struct StoreLayout {
    // The building: interior x in [-width/2, width/2], z in [0, depth]; the glass front at z = 0.
    float width = 16.0f;
    float depth = 14.0f;
    float wallHeight = 3.2f;
    float doorWidth = 2.2f;
    float pavementDepth = 6.0f;
    float pavementWidth = 26.0f;

    engine::Vector3 playerPosition{0.0f, 0.0f, 2.0f};
    float playerYaw = 0.0f;
    float playerMoveSpeed = 3.0f;
    float playerEyeHeight = 1.6f;
    engine::Vector3 holdPoint{0.0f, -0.35f, 0.75f};
    float interactDistance = 3.0f;

    // Shelf units: every unit has `racks` shelves of `slotColumns` x `slotRows` slots.
    std::vector<ShelfUnitPlacement> shelfUnits;
    int racks = 4;
    int slotColumns = 6;
    int slotRows = 2;
    float unitWidth = 2.2f;
    float unitDepth = 0.6f;
    float unitHeight = 2.0f;
    float standDistance = 1.0f;   ///< metres in front of a unit where its shoppers stand

    engine::Vector3 counterPosition{5.0f, 0.0f, 3.0f};
    engine::Vector3 counterSize{3.0f, 1.0f, 0.8f};
    std::vector<engine::Vector3> queueSlots; ///< four points; the last one is at the counter
    int counterSpots = 8;
    bool autoServe = false;
    std::vector<float> denominations;  ///< the cash panel's notes and coins, largest first
    int currencyPoolSize = 6;

    engine::Vector3 laptopPosition{-7.2f, 0.0f, 3.0f};
    engine::Vector3 binPosition{2.6f, 0.0f, -3.0f};

    // The delivery point on the pavement: a grid of drop points, one box each.
    engine::Vector3 deliveryPoint{5.2f, 0.0f, -1.0f}; ///< centre of the grid
    int deliveryColumns = 5;
    int deliveryRows = 2;
    float deliverySpacing = 0.8f;                     ///< metres between drop points
    engine::Vector3 deliveryBoxSize{0.5f, 0.36f, 0.4f};

    int customers = 8;
    int looksPerCustomer = 3;
    engine::Vector3 customerStart{-10.0f, 0.0f, -4.0f};
    engine::Vector3 customerSpacing{1.2f, 0.0f, 0.0f};
    float customerSpeed = 2.0f;
};

/// How many shelf units the player can add: the floor's area over what one unit takes with the
/// aisle its shoppers stand in, less the store's own units; from 0 to ContentBounds::AddedShelfUnits.
int AddedShelfUnitRoom(const StoreLayout& layout);

/// The content folder: the loaded settings' folder, else the one the game was built with.
std::string ContentFolder();

/// Reads content/catalogue.json; logs an error and returns an empty catalogue when it is
/// missing or malformed (a single bad entry is skipped with an error).
Catalogue LoadCatalogue(const std::string& folder = ContentFolder());

/// Reads content/store.json over the defaults above; logs an error and keeps the defaults
/// for what it cannot read.
StoreLayout LoadStoreLayout(const std::string& folder = ContentFolder());

} // namespace game
