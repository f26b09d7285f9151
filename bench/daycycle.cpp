// Frame cost of the day cycle (see bench/README.md):
// - BM_DayCycleUpdate/<hour>: one LightingManager update alone (time, ambient and sun colours
//   from the gradients, the sky's exposure, the store's lights, the clock text), in the morning
//   (hour 2) and in the evening (hour 20: the lamps switched and the sun turned each frame);
// - BM_StoreFrameHeadless/<day>: a whole headless store frame with customers shopping, the day
//   cycle running (1) or switched off (0);
// - BM_StoreFrameRendered/<hour>: a store frame drawn in a 1280x720 window and finished
//   (glFinish), by day (hour 2, lamps off) and by evening (hour 20, six point lights on). Needs
//   an X server (xvfb-run); skipped without one.

#include "bench/RenderBench.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/GameManager.hpp"
#include "game/shelves/ShelfParentHandler.hpp"
#include "game/progression/LightingManager.hpp"
#include "game/scenes/store/DayCycle.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using namespace engine;
using namespace game;

void BM_DayCycleUpdate(benchmark::State& state) {
    ScopedPrefs prefs;
    LogCapture quiet;
    Engine engine;
    scene::DayCycle day = scene::BuildDayCycle(StoreLayout{});
    day.manager->timeText = GameObject::Create("Clock")->AddComponent<Text>();
    GameObject::Create("GameManager")->AddComponent<GameManager>()->shopLight = day.shopLight;
    day.manager->TimeOfDay = static_cast<float>(state.range(0));
    day.manager->daytimeFactor = 0.0f; // the hour stays put: every update takes the same path
    engine.Frame();
    for (auto _ : state) {
        day.manager->Update();
        benchmark::DoNotOptimize(day.manager->TimeOfDay);
    }
}
BENCHMARK(BM_DayCycleUpdate)->Arg(2)->Arg(20)->Unit(benchmark::kNanosecond);

/// The store headless with its shelves stocked and the shop open, customers on their way in.
struct HeadlessStore {
    bench::GameSetup setup;
    LogCapture quiet;
    Engine engine;
    bool ok = false;

    HeadlessStore() {
        std::string error;
        if (!setup.Prepare(error)) return;
        setup.StockAndOpenShop();
        Random::InitState(7);
        ok = bench::LoadStore(engine) && engine.RunUntil([] { return bench::CustomersOut() > 0; }, 30.0);
    }
};

void BM_StoreFrameHeadless(benchmark::State& state) {
    HeadlessStore store;
    LightingManager* day = LightingManager::Instance();
    if (!store.ok || !day) {
        state.SkipWithError("the store did not load");
        return;
    }
    day->SetEnabled(state.range(0) != 0);
    for (auto _ : state) store.engine.Frame();
}
BENCHMARK(BM_StoreFrameHeadless)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(2400);

void BM_StoreFrameRendered(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    std::string error;
    bench::GameSetup setup;
    bench::BenchWindow window;
    if (!setup.Prepare(error) || !window.Open(1280, 720, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    setup.StockAndOpenShop();
    Engine engine;
    Renderer renderer;
    if (!renderer.Initialize(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    LogCapture quiet;
    Random::InitState(7);
    engine.AddSystem(FramePhase::EarlyUpdate, [&] { window.Pump(); });
    if (!bench::LoadStore(engine)) {
        state.SkipWithError("the store did not load");
        return;
    }
    LightingManager* day = LightingManager::Instance();
    day->TimeOfDay = static_cast<float>(state.range(0));
    day->daytimeFactor = 0.0f;
    engine.RunUntil([] { return bench::CustomersOut() > 0; }, 30.0);
    for (auto _ : state) {
        engine.Frame();
        renderer.Render(window.width, window.height);
        SDL_GL_SwapWindow(window.window);
        glFinish();
    }
    state.counters["lightsOn"] = Light::all().size() > 1 ? 1 : 0;
}
BENCHMARK(BM_StoreFrameRendered)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

BENCHMARK_MAIN();
