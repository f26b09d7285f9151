// Cost of opening the price panel in the real store scene, headless: the tag's hand-button action
// (lock the player, fill the panel for a stocked shelf of 12 items, show it, withdraw the hand
// button), then closing it again. BM_OpenPricePanel times the opening alone; BM_OpenPricePanelFrame
// adds the store frame that follows, in which the panel is laid out with the rest of the HUD.

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/StoreScene.hpp"
#include "game/shelves/Shelf.hpp"
#include "game/shelves/ShelfItemPriceTagSetter.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;
using namespace game;

struct PricedStore {
    ScopedPrefs prefs;
    LogCapture quiet;
    Engine engine;
    ShelfItemPriceTagSetter* tag = nullptr;

    PricedStore() {
        Shelf shelf;
        shelf.isOccupied = true;
        shelf.currentItemIndex = 12;
        shelf.product.name = "Milk";
        shelf.product.myProductType = ProductType::Milk;
        shelf.product.myItemPrice = 3.0f;
        shelf.product.marketPrice = 3.9f;
        shelf.product.maxMarketPrice = 6.0f;
        shelf.currentItemPrice = 3.75f;
        Prefs::SetString("Rack2ShelfDataShelf3", SaveCodec::Encode(shelf));
        Prefs::SetString("MarketName", "BENCH MART");
        SceneManager::Register(StoreScene, "Store", BuildStoreScene);
        SceneManager::LoadScene(StoreScene);
        engine.RunFor(1.0);
        if (GameObject* object = GameObject::Find("Shelves/Shelf3/Tags/PriceTag2"))
            tag = object->GetComponent<ShelfItemPriceTagSetter>();
    }
};

void BM_OpenPricePanel(benchmark::State& state) {
    PricedStore store;
    if (!store.tag) {
        state.SkipWithError("no price tag");
        return;
    }
    ShelfItemPriceUIHandler* panel = nullptr;
    for (auto _ : state) {
        store.tag->OpenPricePanel();
        state.PauseTiming();
        panel = ShelfItemPriceUIHandler::Instance();
        if (panel) panel->Close();
        state.ResumeTiming();
    }
    state.counters["light"] = panel ? panel->lights : -1;
}
BENCHMARK(BM_OpenPricePanel)->Unit(benchmark::kMicrosecond);

void BM_OpenPricePanelFrame(benchmark::State& state) {
    PricedStore store;
    if (!store.tag) {
        state.SkipWithError("no price tag");
        return;
    }
    for (auto _ : state) {
        store.tag->OpenPricePanel();
        store.engine.Frame();
        state.PauseTiming();
        if (ShelfItemPriceUIHandler* panel = ShelfItemPriceUIHandler::Instance()) panel->Close();
        store.engine.Frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPricePanelFrame)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace

BENCHMARK_MAIN();
