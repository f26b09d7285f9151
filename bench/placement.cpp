// Moving furniture in the full store (the scene's units stocked, the shop open, customers out):
// - BM_SetDownUnitInFullStore: DropObject for a held shelf unit: its place stored and flushed,
//   the nav mesh rebuilt round it and the agents checked against the new mesh (target < 50 ms);
// - BM_NavMeshRebuildFullStore: the rebuild alone;
// - BM_StoreFrameHoldingUnit / BM_StoreFrameNothingHeld: a whole frame with a unit held (moved
//   and overlap-tested every frame) against the same store with nothing held;
// - BM_HeldUnitBlockingTest: the blocking test alone.

#include "bench/StockedStore.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/customers/Customer.hpp"
#include "game/interaction/ObjectMover.hpp"
#include "game/interaction/SaveLoadTransform.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/StoreScene.hpp"
#include "game/shelves/Shelf.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace engine;
using namespace game;

struct BusyStore {
    ScopedPrefs prefs;
    LogCapture quiet;
    Engine engine;
    GameObject* unit = nullptr;
    ObjectMover* mover = nullptr;

    BusyStore() {
        bench::LoadStockedStore(engine);
        engine.RunFor(15.0); // customers on their way in
        mover = ObjectMover::Instance();
        for (const auto& object : mover->movableObjects)
            if (object && object->name == "Shelf4") unit = object.get();
    }

    /// Takes the unit in hand; it floats in front of the player in the open from the next frame.
    void Hold() {
        mover->selectedObject = unit;
        mover->selectedObjectRenderer = unit->GetComponent<SaveLoadTransform>()->MeshRenderer;
        mover->PickUpObject();
        engine.Frame();
    }
};

void BM_SetDownUnitInFullStore(benchmark::State& state) {
    BusyStore store;
    if (!store.unit) {
        state.SkipWithError("no Shelf4 among the movable objects");
        return;
    }
    int setDown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.Hold();
        const bool fits = store.mover->canSetDown();
        state.ResumeTiming();
        store.mover->DropObject();
        if (fits && !store.mover->isObjectHeld) ++setDown;
    }
    state.counters["setDown"] = setDown;
}
BENCHMARK(BM_SetDownUnitInFullStore)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_NavMeshRebuildFullStore(benchmark::State& state) {
    BusyStore store;
    NavMesh& mesh = store.engine.GetService<NavMesh>();
    for (auto _ : state) benchmark::DoNotOptimize(mesh.Rebuild());
    state.counters["polygons"] = mesh.polygonCount();
}
BENCHMARK(BM_NavMeshRebuildFullStore)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_StoreFrameHoldingUnit(benchmark::State& state) {
    BusyStore store;
    store.Hold();
    for (auto _ : state) store.engine.Frame();
    state.counters["held"] = store.mover->isObjectHeld ? 1 : 0;
}
BENCHMARK(BM_StoreFrameHoldingUnit)->Unit(benchmark::kMillisecond)->Iterations(1200);

void BM_StoreFrameNothingHeld(benchmark::State& state) {
    BusyStore store;
    for (auto _ : state) store.engine.Frame();
}
BENCHMARK(BM_StoreFrameNothingHeld)->Unit(benchmark::kMillisecond)->Iterations(1200);

void BM_HeldUnitBlockingTest(benchmark::State& state) {
    BusyStore store;
    store.Hold();
    for (auto _ : state) store.mover->CheckForCollisions();
    state.counters["fits"] = store.mover->canSetDown() ? 1 : 0;
}
BENCHMARK(BM_HeldUnitBlockingTest)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
