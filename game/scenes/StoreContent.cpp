#include "game/scenes/StoreContent.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Settings.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/scenes/JsonFields.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

namespace game {

namespace {

using nlohmann::json;
using namespace json_fields;

// The root must be an object because both loaders look their values up by key. An unreadable file,
// a syntax error and a root of another type give the same nullopt, so callers have one failure
// case to handle.
std::optional<json> ReadJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error("Store content: cannot open " + path + "; the store is built from its defaults");
        return std::nullopt;
    }
    // The third argument turns parse exceptions off: a syntax error comes back as a discarded
    // value, which the next test catches.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::Log::Error("Store content: " + path + " is not a JSON object; the store is built from its defaults");
        return std::nullopt;
    }
    return doc;
}

// The match is exact and case-sensitive, so "Box" is unknown. Returning nullopt instead of a
// default shape lets LoadCatalogue log the bad name.
std::optional<ItemShape> ShapeNamed(const std::string& name) {
    if (name == "box") return ItemShape::Box;
    if (name == "roundedBox") return ItemShape::RoundedBox;
    if (name == "cylinder") return ItemShape::Cylinder;
    if (name == "sphere") return ItemShape::Sphere;
    if (name == "capsule") return ItemShape::Capsule;
    return std::nullopt;
}

/// What the store needs to be playable when its file leaves something out.
void FillGaps(StoreLayout& layout) {
    // An empty list is filled with four open units along one wall, at x = -5.6, -2.6, 0.4 and 3.4,
    // and two locked ones further forward. A list with even one unit is left as it is.
    if (layout.shelfUnits.empty()) {
        for (int i = 0; i < 4; ++i)
            layout.shelfUnits.push_back({"Shelf" + std::to_string(i + 1), {-5.6f + 3.0f * i, 0.0f, 13.3f}, 0.0f});
        // The last three values are locked, the store level that opens the unit and its price:
        // level 2 for 250 here, level 4 for 500 on the next line.
        layout.shelfUnits.push_back({"Shelf5", {-5.6f, 0.0f, 8.6f}, 0.0f, true, 2, 250.0f});
        layout.shelfUnits.push_back({"Shelf6", {-2.6f, 0.0f, 8.6f}, 0.0f, true, 4, 500.0f});
    }
    // A partly filled queue is replaced as a whole, since the last point has to be the one at the
    // counter. An empty list takes the defaults without an error.
    if (layout.queueSlots.size() != 4) {
        if (!layout.queueSlots.empty())
            engine::Log::Error("Store content: the queue needs exactly four slots; the default queue is used");
        // The default queue is built from the counter, so it follows a counter moved by the file.
        // With the counter at z = 3 the slots lie at z = 8.4, 7.0, 5.6 and 4.2, farthest first.
        const engine::Vector3 at = layout.counterPosition;
        layout.queueSlots = {at + engine::Vector3{0.0f, 0.0f, 5.4f}, at + engine::Vector3{0.0f, 0.0f, 4.0f},
                             at + engine::Vector3{0.0f, 0.0f, 2.6f}, at + engine::Vector3{0.0f, 0.0f, 1.2f}};
    }
    if (layout.denominations.empty()) layout.denominations = {10.0f, 5.0f, 1.0f, 0.5f, 0.25f, 0.1f, 0.05f, 0.01f};
    // These minimums undo zero or negative numbers from the file. Customers may be 0, which gives
    // a store without shoppers; the other counts here need at least one.
    layout.racks = std::max(layout.racks, 1);
    layout.slotColumns = std::max(layout.slotColumns, 1);
    layout.slotRows = std::max(layout.slotRows, 1);
    layout.counterSpots = std::max(layout.counterSpots, 5); // a customer carries up to five items
    layout.customers = std::max(layout.customers, 0);
    layout.looksPerCustomer = std::max(layout.looksPerCustomer, 1);
    layout.currencyPoolSize = std::max(layout.currencyPoolSize, 1);
}

} // namespace

std::string ContentFolder() {
    std::string folder = engine::Settings::ContentDir();
    return folder.empty() ? std::string(SUPERMARKET_CONTENT_DIR) : folder;
}

Catalogue LoadCatalogue(const std::string& folder) {
    Catalogue catalogue;
    const std::string path = folder + "/catalogue.json";
    const std::optional<json> doc = ReadJson(path);
    if (!doc) return catalogue;
    const Place top{path, ""};
    ReadCount(*doc, top, "itemsPerBox", catalogue.itemsPerBox, 1, ContentBounds::ItemsPerBox);
    ReadList(*doc, top, "XPThresholds", catalogue.XPThresholds, ContentBounds::Levels + 1);
    ReadList(*doc, top, "StoreLevels", catalogue.StoreLevels, ContentBounds::Levels);
    auto products = doc->find("products");
    if (products == doc->end() || !products->is_array()) {
        engine::Log::Error("Store content: " + path + " lists no products");
        return catalogue;
    }
    ListFits(top, "products", products->size(), ContentBounds::Products);
    for (std::size_t i = 0; i < products->size() && i < ContentBounds::Products; ++i) {
        const json& item = (*products)[i];
        const std::string where = path + ", product " + std::to_string(i);
        if (!item.is_object()) {
            engine::Log::Error("Store content: " + where + " is not an object; skipped");
            continue;
        }
        // The entry's own members are the catalogue record's fields; the rest is skipped by the decoder.
        CodecResult<ProductAmounts> decoded = SaveCodec::Decode<ProductAmounts>(item.dump());
        if (!decoded.ok()) {
            engine::Log::Error("Store content: " + where + " is not a product: " + decoded.error + "; skipped");
            continue;
        }
        CatalogueEntry entry;
        entry.product = std::move(*decoded.value);
        Read(item, "myOpening", entry.myOpening);
        std::string shape = "box";
        Read(item, "shape", shape);
        if (const auto known = ShapeNamed(shape)) {
            entry.shape = *known;
        } else {
            engine::Log::Error("Store content: " + where + " has an unknown shape '" + shape + "'; drawn as a box");
        }
        Read(item, "size", entry.size);
        engine::Vector3 rgb{entry.color};
        Read(item, "color", rgb);
        entry.color = engine::Color(rgb, 1.0f);
        catalogue.products.push_back(std::move(entry));
    }
    return catalogue;
}

StoreLayout LoadStoreLayout(const std::string& folder) {
    StoreLayout layout;
    const std::string path = folder + "/store.json";
    const std::optional<json> doc = ReadJson(path);
    if (!doc) {
        FillGaps(layout);
        return layout;
    }

    const json& building = Section(*doc, "building");
    const Place atBuilding{path, "building"};
    ReadSize(building, atBuilding, "width", layout.width, 4.0f, ContentBounds::StoreMetres);
    ReadSize(building, atBuilding, "depth", layout.depth, 4.0f, ContentBounds::StoreMetres);
    Read(building, "wallHeight", layout.wallHeight);
    Read(building, "doorWidth", layout.doorWidth);
    ReadSize(building, atBuilding, "pavementDepth", layout.pavementDepth, 2.0f, ContentBounds::PavementMetres);
    ReadSize(building, atBuilding, "pavementWidth", layout.pavementWidth, 4.0f, ContentBounds::PavementMetres);

    const json& player = Section(*doc, "player");
    Read(player, "position", layout.playerPosition);
    Read(player, "yaw", layout.playerYaw);
    Read(player, "moveSpeed", layout.playerMoveSpeed);
    Read(player, "eyeHeight", layout.playerEyeHeight);
    Read(player, "holdPoint", layout.holdPoint);
    Read(player, "interactDistance", layout.interactDistance);

    const json& units = Section(*doc, "shelfUnits");
    const Place atUnits{path, "shelfUnits"};
    ReadCount(units, atUnits, "racks", layout.racks, 1, ContentBounds::Racks);
    ReadCount(units, atUnits, "slotColumns", layout.slotColumns, 1, ContentBounds::SlotColumns);
    ReadCount(units, atUnits, "slotRows", layout.slotRows, 1, ContentBounds::SlotRows);
    Read(units, "width", layout.unitWidth);
    Read(units, "depth", layout.unitDepth);
    Read(units, "height", layout.unitHeight);
    Read(units, "standDistance", layout.standDistance);
    if (auto list = units.find("units"); list != units.end() && list->is_array()) {
        ListFits(atUnits, "units", list->size(), ContentBounds::ShelfUnits);
        for (const json& u : *list) {
            if (layout.shelfUnits.size() == ContentBounds::ShelfUnits) break;
            if (!u.is_object()) continue;
            ShelfUnitPlacement placement;
            Read(u, "name", placement.name);
            if (placement.name.empty()) {
                engine::Log::Error("Store content: a shelf unit without a name is skipped (its shelves' saved keys need one)");
                continue;
            }
            Read(u, "position", placement.position);
            Read(u, "yaw", placement.yaw);
            Read(u, "locked", placement.locked);
            Read(u, "myOpening", placement.myOpening);
            Read(u, "cash", placement.cash);
            layout.shelfUnits.push_back(std::move(placement));
        }
    }

    const json& checkout = Section(*doc, "checkout");
    Read(checkout, "counterPosition", layout.counterPosition);
    Read(checkout, "counterSize", layout.counterSize);
    const Place atCheckout{path, "checkout"};
    if (auto slots = checkout.find("queueSlots"); slots != checkout.end() && slots->is_array()) {
        std::vector<engine::Vector3> points;
        for (const json& p : *slots) {
            engine::Vector3 point{0.0f};
            if (points.size() > 4) break; // only exactly four are taken
            if (ToVector(p, point)) points.push_back(point);
        }
        layout.queueSlots = std::move(points);
    }
    ReadCount(checkout, atCheckout, "counterSpots", layout.counterSpots, 5, ContentBounds::CounterSpots); // a customer carries up to five items
    Read(checkout, "autoServe", layout.autoServe);
    ReadList(checkout, atCheckout, "denominations", layout.denominations, ContentBounds::Denominations);
    ReadCount(checkout, atCheckout, "currencyPoolSize", layout.currencyPoolSize, 1, ContentBounds::CurrencyPool);

    const json& furniture = Section(*doc, "furniture");
    Read(furniture, "laptop", layout.laptopPosition);
    Read(furniture, "bin", layout.binPosition);
    const json& delivery = Section(*doc, "delivery");
    const Place atDelivery{path, "delivery"};
    Read(delivery, "point", layout.deliveryPoint);
    ReadCount(delivery, atDelivery, "columns", layout.deliveryColumns, 1, ContentBounds::DeliveryColumns);
    ReadCount(delivery, atDelivery, "rows", layout.deliveryRows, 1, ContentBounds::DeliveryRows);
    Read(delivery, "spacing", layout.deliverySpacing);
    Read(delivery, "boxSize", layout.deliveryBoxSize);

    const json& customers = Section(*doc, "customers");
    const Place atCustomers{path, "customers"};
    ReadCount(customers, atCustomers, "count", layout.customers, 0, ContentBounds::Customers);
    ReadCount(customers, atCustomers, "looks", layout.looksPerCustomer, 1, ContentBounds::Looks);
    Read(customers, "start", layout.customerStart);
    Read(customers, "spacing", layout.customerSpacing);
    Read(customers, "speed", layout.customerSpeed);
    FillGaps(layout);
    return layout;
}

int AddedShelfUnitRoom(const StoreLayout& layout) {
    const double floor = static_cast<double>(layout.width) * layout.depth;
    const double perUnit = static_cast<double>(layout.unitWidth) * (layout.unitDepth + layout.standDistance);
    if (!(floor > 0.0) || !(perUnit > 0.0)) return 0;
    const double units = std::floor(floor / perUnit) - static_cast<double>(layout.shelfUnits.size());
    return static_cast<int>(std::clamp(units, 0.0, static_cast<double>(ContentBounds::AddedShelfUnits)));
}

} // namespace game
