// Start-up and scene changes, headless on the stepped clock, so the loading scene's own waits
// (the 6 s cover, the time-driven bar, the 2 s before the screen goes) cost nothing and what is
// measured is the work: BM_LaunchToMenu from an empty engine through the consent step, the
// loading scene (the sheet read from the project's own file and parsed) to the menu's first
// frame (target under 1 s); BM_MenuToStoreThroughLoadingScreen the menu's Start until the store
// is the active scene, with the longest frame of the change as a counter.

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/platform/HttpClient.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/Settings.hpp"
#include "game/frontend/MainMenuUIHandler.hpp"
#include "game/scenes/Scenes.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace engine;

/// Runs frames until the active scene is `scene`; returns the longest frame in seconds.
double RunUntilScene(Engine& engine, int scene) {
    double longest = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const Scene* active = SceneManager::GetActiveScene();
        if (active && active->buildIndex() == scene) break;
        const auto start = std::chrono::steady_clock::now();
        HttpClient::Instance().DeliverCompleted();
        engine.Frame();
        longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return longest;
}

void BM_LaunchToMenu(benchmark::State& state) {
    Settings::Load(SUPERMARKET_CONTENT_DIR);
    for (auto _ : state) {
        ScopedPrefs prefs;
        LogCapture quiet;
        Engine engine;
        game::RegisterScenes();
        SceneManager::LoadScene(game::ConsentScene);
        RunUntilScene(engine, game::MenuScene);
        engine.Frame(); // the menu's first frame
    }
    HttpClient::Instance().Shutdown();
}
BENCHMARK(BM_LaunchToMenu)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MenuToStoreThroughLoadingScreen(benchmark::State& state) {
    Settings::Load(SUPERMARKET_CONTENT_DIR);
    double longest = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            ScopedPrefs prefs;
            LogCapture quiet;
            Engine engine;
            game::RegisterScenes();
            SceneManager::LoadScene(game::ConsentScene);
            RunUntilScene(engine, game::MenuScene);
            engine.RunFor(2.5); // the loading screen goes
            auto* menu = engine.FindObjectOfType<game::MainMenuUIHandler>();
            state.ResumeTiming();
            menu->StartGame();
            longest = std::max(longest, RunUntilScene(engine, game::StoreScene));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longest * 1000.0;
    HttpClient::Instance().Shutdown();
}
BENCHMARK(BM_MenuToStoreThroughLoadingScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
