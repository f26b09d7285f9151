#pragma once

// What the render bench and the screenshot driver share: a game window without the app's
// input and sound wiring, the game's start-up up to its scenes, and loading the store.

#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/DataFolder.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/Settings.hpp"
#include "game/core/SharedPref.hpp"
#include "game/scenes/Scenes.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace bench {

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
    ~BenchWindow() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }
};

/// The game's start-up up to its scenes, with saved data in a fresh folder of its own.
struct GameSetup {
    std::filesystem::path folder;
    std::unique_ptr<engine::KeyValueStore> store;

    bool Prepare(std::string& error) {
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
    /// A player who named the shop and opened it: customers come in from the start, and no
    /// naming panel covers the view.
    void OpenNamedShop() {
        engine::Prefs::SetString(game::SharedPref::MarketName, "CORNER MARKET");
        engine::Prefs::SetInt(game::SharedPref::ShopOpenStatus, 1);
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
