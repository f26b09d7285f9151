#pragma once

// What the render bench and the screenshot driver share: a game window without the app's
// input and sound wiring, the game's start-up up to its scenes, and loading the store.

#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/DataFolder.hpp"
#include "engine/platform/DeviceClock.hpp"
#include "engine/platform/FrameAllocator.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/Settings.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/core/SharedPref.hpp"
#include "game/customers/Customer.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "game/shelves/Shelf.hpp"
#include "game/scenes/Scenes.hpp"

#ifndef __EMSCRIPTEN__
#include <SDL.h>
#include <epoxy/gl.h>
#endif
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#ifdef __EMSCRIPTEN__
#include "bench/web/BenchWindow.hpp"
#endif

namespace bench {

#ifndef __EMSCRIPTEN__
/// A window with a GL 3.3 core context (ES 3.0 as a fallback), vsync off: the same request
/// the game's window makes, without its input and sound wiring.
struct BenchWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int width = 0, height = 0;

    bool Open(int w, int h, std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        auto attempt = [&](int profile, int major, int minor) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
            window = SDL_CreateWindow("render bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                      SDL_WINDOW_OPENGL);
            if (!window) return false;
            context = SDL_GL_CreateContext(window);
            if (context) return true;
            SDL_DestroyWindow(window);
            window = nullptr;
            return false;
        };
        if (!attempt(SDL_GL_CONTEXT_PROFILE_CORE, 3, 3) && !attempt(SDL_GL_CONTEXT_PROFILE_ES, 3, 0)) {
            error = std::string("no OpenGL 3.3 or ES 3.0 context: ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(window, context);
        SDL_GL_SetSwapInterval(0);
        SDL_GL_GetDrawableSize(window, &width, &height);
        engine::Screen::SetSize(width, height);
        return true;
    }
    void Pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
    void Swap() { SDL_GL_SwapWindow(window); }
    ~BenchWindow() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }
};
#endif

/// The game's start-up up to its scenes, with saved data in a fresh folder of its own.
struct GameSetup {
    std::filesystem::path folder;
    std::unique_ptr<engine::KeyValueStore> store;

    bool Prepare(std::string& error) {
        engine::KeepFreedMemoryForFrames(); // as the game's main does
        // The pictures show the date: the day the references were made, whatever today is.
        engine::DeviceClock::Fix(engine::LocalDateTime{2026, 12, 24, 10, 0, 0});
        folder = std::filesystem::temp_directory_path() / ("supermarket-render-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        const engine::DataFolderResult prepared = engine::DataFolder::Prepare(folder);
        if (!prepared.ok()) {
            error = prepared.error;
            return false;
        }
        engine::StoreOpenResult opened = engine::KeyValueStore::Open(engine::DataFolder::SaveFile(prepared.path));
        if (!opened.ok()) {
            error = opened.error;
            return false;
        }
        store = std::move(opened.store);
        engine::Prefs::Use(store.get());
        engine::Settings::Load(SUPERMARKET_CONTENT_DIR);
        return true;
    }
    /// A player who named the shop, stocked the four open units (a product per rack) and
    /// opened it: the shop opens two seconds after the store loads and customers come in.
    void StockAndOpenShop() {
        struct Stock {
            const char* name;
            game::ProductType type;
            float price;
        };
        static const Stock stock[] = {
            {"Flour", game::ProductType::Flour, 3.25f},          {"Sliced Bread", game::ProductType::SlicedBread, 2.5f},
            {"Oil", game::ProductType::Oil, 5.5f},               {"Pasta", game::ProductType::Pasta, 2.25f},
            {"Sugar", game::ProductType::Sugar, 2.0f},           {"Cereal", game::ProductType::Cereal, 4.5f},
            {"Coffee", game::ProductType::Coffee, 6.75f},        {"Milk", game::ProductType::Milk, 3.75f},
            {"Cheese", game::ProductType::Cheese, 5.25f},        {"Water", game::ProductType::Water, 3.5f},
            {"Black Tea", game::ProductType::BlackTea, 4.0f},    {"Eggs", game::ProductType::Eggs, 4.25f},
            {"Apple Juice", game::ProductType::AppleJuice, 3.5f}, {"Orange Juice", game::ProductType::OrangeJuice, 3.5f},
            {"Penne", game::ProductType::Penne, 2.25f},          {"Yogurt", game::ProductType::Yougart, 1.75f},
        };
        for (int unit = 1; unit <= 4; ++unit)
            for (int rack = 1; rack <= 4; ++rack) {
                const Stock& s = stock[(unit - 1) * 4 + (rack - 1)];
                game::Shelf shelf;
                shelf.isOccupied = true;
                shelf.currentItemIndex = 12;
                shelf.product.name = s.name;
                shelf.product.myProductType = s.type;
                shelf.currentItemPrice = s.price;
                engine::Prefs::SetString("Rack" + std::to_string(rack) + "ShelfDataShelf" + std::to_string(unit),
                                         game::SaveCodec::Encode(shelf));
            }
        engine::Prefs::SetString(game::SharedPref::MarketName, "CORNER MARKET");
        // A player past the first day's tutorial, so no stage box stands over the store.
        for (const char* done : {game::SharedPref::MovingTutorial, game::SharedPref::RotatingTutorial,
                                 game::SharedPref::LaptopTut, game::SharedPref::DeliveryTutorial,
                                 game::SharedPref::ShelfSettingTutorial, game::SharedPref::DustbinTutorial,
                                 game::SharedPref::ShelfPriceSetTut, game::SharedPref::ShopOpenCloseTut,
                                 game::SharedPref::CounterTut})
            engine::Prefs::SetInt(done, 1);
        game::SaveCodec::SetFlag(game::SharedPref::ShopOpenStatus, true);
        engine::Prefs::Commit();
    }
    ~GameSetup() {
        engine::Prefs::Use(nullptr);
        store.reset();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
};

/// Frames until the store scene is the active one and has been drawn once.
/// Customers out of their start state: walking in, shopping, queuing or leaving.
inline int CustomersOut() {
    int out = 0;
    for (const auto& c : game::GameManager::allCustomer())
        if (c && c->customerState != game::CustomerState::none) ++out;
    return out;
}

inline bool LoadStore(engine::Engine& engine) {
    game::RegisterScenes();
    engine::SceneManager::LoadScene(game::StoreScene);
    for (int i = 0; i < 600; ++i) {
        engine.Frame();
        if (engine::Scene* active = engine::SceneManager::GetActiveScene();
            active && active->buildIndex() == game::StoreScene) {
            engine.Frame(); // the load happened at the end of a frame; this one draws the store
            return true;
        }
    }
    return false;
}

} // namespace bench
