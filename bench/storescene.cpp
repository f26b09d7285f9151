// Headless frame cost of the store scene while all eight customers shop and queue (target under
// 2 ms a frame): every shelf of the open units is stocked, the shop opens by itself two seconds
// after the start, and the player stays out of checkout mode, so the queue fills and the last
// customers wait beside it. Measured from the first customer's walk in until every customer is
// shopping, queuing or waiting (BM_StoreFrameShopping), then with the whole crowd in place
// (BM_StoreFrameQueued).

#include "bench/StockedStore.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/customers/Customer.hpp"
#include "game/core/GameManager.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/StoreScene.hpp"
#include "game/shelves/Shelf.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace engine;
using namespace game;

/// A store loaded with stocked shelves, its shop about to open.
struct StockedStore {
    ScopedPrefs prefs;
    LogCapture quiet;
    Engine engine;

    StockedStore() {
        bench::LoadStockedStore(engine);
    }

    int CustomersOut() const {
        int out = 0;
        for (const auto& c : GameManager::allCustomer())
            if (c && c->customerState != CustomerState::none) ++out;
        return out;
    }
};

void BM_StoreFrameShopping(benchmark::State& state) {
    StockedStore store;
    store.engine.RunUntil([&] { return store.CustomersOut() > 0; }, 30.0);
    for (auto _ : state) {
        store.engine.Frame();
    }
    state.counters["customersOut"] = store.CustomersOut();
}
BENCHMARK(BM_StoreFrameShopping)->Unit(benchmark::kMillisecond)->Iterations(3600);

void BM_StoreFrameQueued(benchmark::State& state) {
    StockedStore store;
    store.engine.RunUntil([&] { return store.CustomersOut() == 8; }, 300.0);
    store.engine.RunFor(20.0); // the last ones reach the queue or stand waiting beside it
    for (auto _ : state) store.engine.Frame();
    state.counters["customersOut"] = store.CustomersOut();
}
BENCHMARK(BM_StoreFrameQueued)->Unit(benchmark::kMillisecond)->Iterations(1200);

void BM_StoreSceneLoad(benchmark::State& state) {
    StockedStore store;
    for (auto _ : state) {
        SceneManager::LoadScene(StoreScene);
        store.engine.Frame();
        store.engine.Frame();
    }
}
BENCHMARK(BM_StoreSceneLoad)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
