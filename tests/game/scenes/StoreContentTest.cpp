#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/Settings.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/checkout/CurrencyPoolingSystem.hpp"
#include "game/core/GameManager.hpp"
#include "game/customers/Customer.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/StoreScene.hpp"
#include "game/scenes/store/DayCycle.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

using namespace engine;
using namespace game;
using nlohmann::json;

namespace {

/// A copy of the shipped content folder whose files a test changes.
class ContentCopy : public ::testing::Test {
protected:
    LogCapture log;
    std::filesystem::path folder;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "content-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        std::filesystem::copy(ContentFolder(), folder, std::filesystem::copy_options::recursive);
    }
    void TearDown() override {
        Settings::Clear();
        std::filesystem::remove_all(folder);
    }

    std::string File(const std::string& name) const { return (folder / name).string(); }

    /// Sets the member at `pointer` (a JSON pointer such as "/customers/count") of `name`.
    void Change(const std::string& name, const std::string& pointer, const json& value) {
        std::ifstream in(folder / name);
        json doc = json::parse(in);
        doc[json::json_pointer(pointer)] = value;
        std::ofstream(folder / name) << doc.dump(1);
    }
};

struct CountCase {
    const char* file;
    const char* pointer;
    json value;
    const char* key;   ///< as the error line names it
    double bound;
    std::function<double(const std::string& folder)> loaded;
};

TEST_F(ContentCopy, EveryCountHasAnUpperBoundNamedInOneErrorLine) {
    const auto layout = [](auto field) {
        return [field](const std::string& f) { return static_cast<double>(LoadStoreLayout(f).*field); };
    };
    const CountCase cases[] = {
        {"store.json", "/customers/count", 1000000, "customers.count", ContentBounds::Customers, layout(&StoreLayout::customers)},
        {"store.json", "/customers/looks", 500, "customers.looks", ContentBounds::Looks, layout(&StoreLayout::looksPerCustomer)},
        {"store.json", "/shelfUnits/racks", 1000000, "shelfUnits.racks", ContentBounds::Racks, layout(&StoreLayout::racks)},
        {"store.json", "/shelfUnits/slotColumns", 90000, "shelfUnits.slotColumns", ContentBounds::SlotColumns,
         layout(&StoreLayout::slotColumns)},
        {"store.json", "/shelfUnits/slotRows", 90000, "shelfUnits.slotRows", ContentBounds::SlotRows, layout(&StoreLayout::slotRows)},
        {"store.json", "/checkout/counterSpots", 2147483647, "checkout.counterSpots", ContentBounds::CounterSpots,
         layout(&StoreLayout::counterSpots)},
        // Past what an int holds: never wrapped round to a small number.
        {"store.json", "/checkout/currencyPoolSize", 4294967297.0, "checkout.currencyPoolSize", ContentBounds::CurrencyPool,
         layout(&StoreLayout::currencyPoolSize)},
        {"store.json", "/delivery/columns", 1000000, "delivery.columns", ContentBounds::DeliveryColumns,
         layout(&StoreLayout::deliveryColumns)},
        {"store.json", "/delivery/rows", 1000000, "delivery.rows", ContentBounds::DeliveryRows, layout(&StoreLayout::deliveryRows)},
        {"store.json", "/building/width", 1.0e9, "building.width", ContentBounds::StoreMetres, layout(&StoreLayout::width)},
        {"store.json", "/building/pavementWidth", 1.0e9, "building.pavementWidth", ContentBounds::PavementMetres,
         layout(&StoreLayout::pavementWidth)},
        {"store.json", "/checkout/denominations", json(std::vector<float>(40, 1.0f)), "checkout.denominations",
         ContentBounds::Denominations, [](const std::string& f) { return static_cast<double>(LoadStoreLayout(f).denominations.size()); }},
        {"catalogue.json", "/itemsPerBox", 1000000, "itemsPerBox", ContentBounds::ItemsPerBox,
         [](const std::string& f) { return static_cast<double>(LoadCatalogue(f).itemsPerBox); }},
        {"catalogue.json", "/StoreLevels", json(std::vector<int>(5000, 1)), "StoreLevels", ContentBounds::Levels,
         [](const std::string& f) { return static_cast<double>(LoadCatalogue(f).StoreLevels.size()); }},
        {"daycycle.json", "/ambient", json(std::vector<std::vector<float>>(1000, {0.5f, 1.0f, 1.0f, 1.0f})), "ambient", 16,
         [](const std::string& f) { return static_cast<double>(scene::LoadDayCycleSettings(f).ambient.size()); }},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.key);
        std::filesystem::remove_all(folder);
        std::filesystem::copy(ContentFolder(), folder, std::filesystem::copy_options::recursive);
        Change(c.file, c.pointer, c.value);
        log.Clear();
        EXPECT_EQ(c.loaded(folder.string()), c.bound) << "the bound is used";
        std::vector<std::string> errors;
        for (const LogCapture::Line& l : log.lines())
            if (l.level == LogLevel::Error) errors.push_back(l.text);
        ASSERT_EQ(errors.size(), 1u) << "one error line";
        const std::string& line = errors.front();
        EXPECT_NE(line.find(File(c.file)), std::string::npos) << line;
        EXPECT_NE(line.find('"' + std::string(c.key) + '"'), std::string::npos) << line;
        char bound[32];
        std::snprintf(bound, sizeof bound, "%g", c.bound);
        EXPECT_NE(line.find(std::string("bound ") + bound), std::string::npos) << line;
        const std::string value = c.value.is_array() ? std::to_string(c.value.size()) : c.value.dump();
        EXPECT_NE(line.find(value), std::string::npos) << line;
    }
}

TEST_F(ContentCopy, CountsBelowTheirFloorOrNotWholeAreReportedToo) {
    Change("store.json", "/customers/looks", -3);
    Change("store.json", "/shelfUnits/racks", 2.5);
    const StoreLayout layout = LoadStoreLayout(folder.string());
    EXPECT_EQ(layout.looksPerCustomer, 1);
    EXPECT_EQ(layout.racks, 4) << "not a whole number: the default stays";
    EXPECT_TRUE(log.ContainsFragment("\"customers.looks\" = -3 is below its bound 1", LogLevel::Error));
    EXPECT_TRUE(log.ContainsFragment("\"shelfUnits.racks\" = 2.5 is not a whole number", LogLevel::Error));
}

TEST_F(ContentCopy, AStoreOfHugeCountsIsBuiltAtItsBounds) {
    Change("store.json", "/customers/count", 1000000);
    Change("store.json", "/shelfUnits/racks", 1000000);
    Change("store.json", "/checkout/counterSpots", 1000000);
    Change("store.json", "/checkout/currencyPoolSize", 10000000);
    Change("store.json", "/delivery/columns", 1000000);
    Change("catalogue.json", "/itemsPerBox", 1000000);
    json units = json::array();
    for (int i = 0; i < 500; ++i)
        units.push_back({{"name", "Unit" + std::to_string(i)}, {"position", {0.0, 0.0, 10.0}}});
    Change("store.json", "/shelfUnits/units", units);
    ASSERT_TRUE(Settings::Load(folder));
    ASSERT_EQ(ContentFolder(), Settings::ContentDir());

    ScopedPrefs prefs;
    Engine engine;
    SceneManager::Register(StoreScene, "Store", BuildStoreScene);
    SceneManager::LoadScene(StoreScene);
    for (int i = 0; i < 3; ++i) engine.Frame();
    EXPECT_EQ(GameManager::Instance()->customer.size(), static_cast<std::size_t>(ContentBounds::Customers));
    EXPECT_EQ(GameManager::Instance()->shelfParentHandlers.size(), static_cast<std::size_t>(ContentBounds::ShelfUnits));
    EXPECT_EQ(GameManager::Instance()->shelfParentHandlers.front()->shelfHandlers.size(),
              static_cast<std::size_t>(ContentBounds::Racks));
    EXPECT_EQ(engine.FindObjectOfType<CheckoutHandler>()->parentObjT.size(),
              static_cast<std::size_t>(ContentBounds::CounterSpots));
    EXPECT_EQ(PendingDelivery::Instance()->boxPos.size(),
              static_cast<std::size_t>(ContentBounds::DeliveryColumns * 2)) << "columns at their bound, two rows";
    EXPECT_EQ(PendingDelivery::Instance()->deliveryBoxes.front()->myObjects.size(),
              static_cast<std::size_t>(ContentBounds::ItemsPerBox));
}

} // namespace
