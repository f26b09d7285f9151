// The laptop's order screen with the whole catalogue (content/catalogue.json): building the
// panel with a row per product (BM_LaptopPanelBuild), and opening it, when every row takes its
// lock, prices and translated name, with the frame that follows (BM_LaptopPanelOpen, Arabic so
// the shaping is counted).

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/core/SharedPref.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/store/Laptop.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace engine;
using namespace game;

// Members are destroyed in reverse order, so the engine goes before the log capture and prefs
// declared above it, while the sprites and products go before the engine.
struct Hud {
    ScopedPrefs prefs;
    LogCapture quiet;
    Engine engine;
    Catalogue catalogue = LoadCatalogue();
    // Each sprite has its own allocation, so the raw pointers kept in products stay valid when
    // this vector grows.
    std::vector<std::unique_ptr<Sprite>> sprites;
    std::vector<ProductAmounts> products;
    Transform* root = nullptr;

    Hud() {
        for (const CatalogueEntry& entry : catalogue.products) {
            sprites.push_back(std::make_unique<Sprite>());
            sprites.back()->color = entry.color;
            // Works on a copy, so the sprite pointer is set in products and the catalogue's own
            // entry is left as loaded.
            ProductAmounts product = entry.product;
            product.mySprite = sprites.back().get();
            products.push_back(product);
        }
        root = UiBuilder::MakeCanvas("HUD", 0)->transform();
        UiBuilder::MakeRect("Not Enough Cash", root, RectSpec::Stretch())->gameObject()->SetActive(false);
        // Runs the canvas's first frame here, before either benchmark starts its timed loop.
        engine.Frame();
    }
};

void BM_LaptopPanelBuild(benchmark::State& state) {
    Hud hud;
    for (auto _ : state) {
        scene::LaptopScreen screen = scene::BuildLaptopScreen(hud.root, hud.catalogue.products, hud.products);
        benchmark::DoNotOptimize(screen.rows.data());
        // Teardown and the frame after it run with the clock stopped, so only the build is timed.
        state.PauseTiming();
        Destroy(screen.panel);
        hud.engine.Frame();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(hud.catalogue.products.size());
}
BENCHMARK(BM_LaptopPanelBuild)->Unit(benchmark::kMicrosecond);

void BM_LaptopPanelOpen(benchmark::State& state) {
    Hud hud;
    // Set once Hud's ScopedPrefs exists and before the panel is built, so building and opening
    // both run under this language.
    Prefs::SetInt(SharedPref::myLanguage, 1);
    scene::LaptopScreen screen = scene::BuildLaptopScreen(hud.root, hud.catalogue.products, hud.products);
    for (auto _ : state) {
        screen.panel->SetActive(true);
        hud.engine.Frame();
        // Hiding the panel is untimed, and it makes the next iteration's SetActive(true) a real
        // change from inactive to active.
        state.PauseTiming();
        screen.panel->SetActive(false);
        hud.engine.Frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaptopPanelOpen)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
