// Cost of one ShelfHandler::Save() on a stocked shelf of 12 items: drop destroyed items, encode
// the record, store it, read it back. Once against the in-memory store, once against the SQLite
// store with the end-of-frame commit that the write triggers included.

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/core/Product.hpp"
#include "game/shelves/ShelfHandler.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

/// Unit "Shelf3" / "Rows" / shelf "Rack1" with 12 slots, each holding an item.
game::ShelfHandler* StockedShelf() {
    using namespace engine;
    GameObject* unit = GameObject::Create("Shelf3");
    GameObject* rows = GameObject::Create("Rows", unit->transform());
    GameObject* shelfObject = GameObject::Create("Rack1", rows->transform());
    auto* shelf = shelfObject->AddComponent<game::ShelfHandler>();
    GameObject* tag = GameObject::Create("PriceTag", unit->transform());
    shelf->priceTag = tag;
    shelf->productName = GameObject::Create("Name", tag->transform())->AddComponent<WorldText>();
    shelf->productPrice = GameObject::Create("Price", tag->transform())->AddComponent<WorldText>();
    shelf->shelf.isOccupied = true;
    shelf->shelf.product.name = "Milk";
    shelf->shelf.product.myProductType = game::ProductType::Milk;
    shelf->shelf.product.myItemPrice = 1.5f;
    shelf->shelf.product.marketPrice = 1.95f;
    shelf->shelf.product.maxMarketPrice = 3.0f;
    shelf->shelf.currentItemPrice = 2.25f;
    for (int i = 0; i < 12; ++i) {
        GameObject* slot = GameObject::Create("Slot" + std::to_string(i), shelfObject->transform());
        GameObject* item = GameObject::Create("Item", slot->transform());
        item->AddComponent<game::Product>()->myCurrentPrice = 2.25f;
        shelf->shelf.objectT.insert(shelf->shelf.objectT.begin(), item->transform());
    }
    shelf->shelf.currentItemIndex = 12;
    return shelf;
}

void BM_ShelfSaveInMemory(benchmark::State& state) {
    engine::LogCapture quiet;
    engine::ScopedPrefs prefs;
    engine::Engine engine;
    game::ShelfHandler* shelf = StockedShelf();
    for (auto _ : state) {
        shelf->Save();
        benchmark::DoNotOptimize(shelf->shelf.objectT.data());
    }
    state.counters["bytes"] = static_cast<double>(engine::Prefs::GetString(shelf->SaveKey()).size());
}
BENCHMARK(BM_ShelfSaveInMemory)->Unit(benchmark::kMicrosecond);

void BM_ShelfSaveWithSqliteCommit(benchmark::State& state) {
    engine::LogCapture quiet;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_shelves";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto opened = engine::KeyValueStore::Open(dir / "prefs.db");
    if (!opened.store) {
        state.SkipWithError("cannot open the store");
        return;
    }
    engine::Prefs::Use(opened.store.get());
    {
        engine::Engine engine;
        game::ShelfHandler* shelf = StockedShelf();
        int round = 0;
        for (auto _ : state) {
            // A changed record, as after a sale or a new price, so the commit has work to do.
            shelf->shelf.currentItemPrice = (++round % 2) ? 2.25f : 2.5f;
            shelf->Save();
            opened.store->Commit();
        }
    }
    engine::Prefs::Use(nullptr);
    opened.store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ShelfSaveWithSqliteCommit)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
