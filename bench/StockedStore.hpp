#pragma once

// The headless benchmarks' store: the four open units' racks full of flour at 3.25, the shop
// open, the store scene loaded and its first frame run (headless, no window or GL).

#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/StoreScene.hpp"
#include "game/shelves/Shelf.hpp"

#include <string>

namespace bench {

inline void LoadStockedStore(engine::Engine& engine) {
    for (int unit = 1; unit <= 4; ++unit)
        for (int rack = 1; rack <= 4; ++rack) {
            game::Shelf shelf;
            shelf.isOccupied = true;
            shelf.currentItemIndex = 12;
            shelf.product.name = "Flour";
            shelf.product.myProductType = game::ProductType::Flour;
            shelf.currentItemPrice = 3.25f;
            engine::Prefs::SetString("Rack" + std::to_string(rack) + "ShelfDataShelf" + std::to_string(unit),
                                     game::SaveCodec::Encode(shelf));
        }
    engine::Prefs::SetString("MarketName", "BENCH MART");
    game::SaveCodec::SetFlag("ShopOpenStatus", true);
    engine::SceneManager::Register(game::StoreScene, "Store", game::BuildStoreScene);
    engine::SceneManager::LoadScene(game::StoreScene);
    engine.Frame();
}

} // namespace bench
