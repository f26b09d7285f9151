// Pending deliveries. The save written on every countdown tick (three times a second) with 10 and
// with 1,000 lines waiting, against the in-memory store and against SQLite with the end-of-frame
// commit; and after a long game whose 1,000 delivered lines were all used (they are forgotten,
// so the tick writes only what is still to come). Then the headless store frame while a line of
// ten boxes drops at the delivery point and the boxes fall onto the pavement, against the same
// store with nothing falling.

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/delivery/PendingDeliveryList.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/StoreScene.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace engine;
using game::PendingDelivery;
using game::ProductAmounts;

ProductAmounts Waiting(int i) {
    ProductAmounts line;
    line.name = "Sliced Bread";
    line.portugueseName = "Pão Fatiado";
    line.arabicName = "خبز مقطع";
    line.myProductType = game::ProductType::SlicedBread;
    line.totalAmount = 1 + i % 10;
    line.deliveryTime = 20.0f * static_cast<float>(line.totalAmount);
    line.myPrice = 30.0f;
    line.myItemPrice = 2.5f;
    line.marketPrice = 3.25f;
    line.maxMarketPrice = 5.0f;
    line.deliveryNum = i % 4;
    line.light = 5;
    return line;
}

/// A countdown running over `lines` lines; every iteration is one tick's save.
PendingDelivery* Counting(int lines) {
    auto* d = GameObject::Create("PendingDelivery")->AddComponent<PendingDelivery>();
    for (int i = 0; i < lines; ++i) d->productAmounts.push_back(Waiting(i));
    d->timerState = PendingDelivery::TimerState::inProgress;
    return d;
}

void BM_TickSaveInMemory(benchmark::State& state) {
    LogCapture quiet;
    ScopedPrefs prefs;
    Engine engine;
    PendingDelivery* d = Counting(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        d->productAmounts[0].deliveryTime -= 1.0f;
        d->Save();
    }
    state.counters["bytes"] = static_cast<double>(Prefs::GetString("PendingDeliveries").size());
}
BENCHMARK(BM_TickSaveInMemory)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TickSaveWithSqliteCommit(benchmark::State& state) {
    LogCapture quiet;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_delivery";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto opened = KeyValueStore::Open(dir / "prefs.db");
    if (!opened.store) {
        state.SkipWithError("cannot open the store");
        return;
    }
    Prefs::Use(opened.store.get());
    {
        Engine engine;
        PendingDelivery* d = Counting(static_cast<int>(state.range(0)));
        for (auto _ : state) {
            d->productAmounts[0].deliveryTime -= 1.0f;
            d->Save();
            Prefs::Commit();
        }
        state.counters["bytes"] = static_cast<double>(Prefs::GetString("PendingDeliveries").size());
    }
    Prefs::Use(nullptr);
    opened.store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TickSaveWithSqliteCommit)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// 1,000 delivered lines, all boxes used, and 10 still to come: the start forgets the used ones.
void BM_TickSaveAfterALongGame(benchmark::State& state) {
    LogCapture quiet;
    ScopedPrefs prefs;
    game::PendingDeliveryList saved;
    for (int i = 0; i < 1000; ++i) {
        ProductAmounts line = Waiting(i);
        line.deliveryTime = 0.0f;
        line.isCompleted = true;
        line.isPlaced = true;
        saved.list.push_back(line);
        saved.usedBoxes.push_back(line.totalAmount);
    }
    for (int i = 0; i < 10; ++i) {
        saved.list.push_back(Waiting(i));
        saved.usedBoxes.push_back(0);
    }
    game::SaveCodec::SetRecord("PendingDeliveries", saved);
    Engine engine;
    auto* d = GameObject::Create("PendingDelivery")->AddComponent<PendingDelivery>();
    engine.Frame(); // Start: resumes, forgetting the used-up lines
    for (auto _ : state) {
        d->productAmounts[0].deliveryTime -= 1.0f;
        d->Save();
    }
    state.counters["lines"] = static_cast<double>(d->productAmounts.size());
    state.counters["bytes"] = static_cast<double>(Prefs::GetString("PendingDeliveries").size());
}
BENCHMARK(BM_TickSaveAfterALongGame)->Unit(benchmark::kMicrosecond);

/// The store, headless; with `boxes`, a line of that many boxes completes as measuring starts.
struct Store {
    ScopedPrefs prefs;
    LogCapture quiet;
    Engine engine;

    explicit Store(int boxes) {
        Prefs::SetString("MarketName", "BENCH MART");
        SceneManager::Register(game::StoreScene, "Store", game::BuildStoreScene);
        SceneManager::LoadScene(game::StoreScene);
        for (int i = 0; i < 3; ++i) engine.Frame();
        if (boxes == 0) return;
        PendingDelivery* d = PendingDelivery::Instance();
        ProductAmounts line = game::LoadCatalogue().products.front().product;
        line.totalAmount = boxes;
        line.deliveryTime = 0.0f;
        d->productAmounts.push_back(line);
        d->Save();
    }
};

// 360 frames at the stepped clock's 60 a second: the ten boxes drop over 5 s and settle.
void BM_StoreFrameWhileTenBoxesFall(benchmark::State& state) {
    Store store(static_cast<int>(state.range(0)));
    for (auto _ : state) store.engine.Frame();
}
BENCHMARK(BM_StoreFrameWhileTenBoxesFall)->Arg(0)->Arg(10)->Iterations(360)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
