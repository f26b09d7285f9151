// Not a benchmark: pictures of the working day for checking its look (see bench/README.md).
// Loads the store in a window of the given size and language on the stepped clock, with the
// shelves stocked and the shop open, and writes the morning, the evening (lamps on) and the
// day's end with the next-day button, as the day cycle itself lights them.
//
//   bench_daycycle_screens OUTPUT_DIR WIDTH HEIGHT LANGUAGE   (language 0 English, 1 Arabic, 2 Portuguese)

#include "bench/PngWriter.hpp"
#include "bench/RenderBench.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/platform/HttpClient.hpp"
#include "engine/render/Renderer.hpp"
#include "game/localisation/Localization.hpp"
#include "game/progression/LightingManager.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: bench_daycycle_screens OUTPUT_DIR WIDTH HEIGHT LANGUAGE\n";
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const int language = std::atoi(argv[4]);
    if (width <= 0 || height <= 0 || language < 0) {
        std::cerr << "daycycle screens: bad size or language\n";
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    engine::Log::SetConsoleEnabled(false);

    std::string error;
    bench::GameSetup setup;
    bench::BenchWindow window;
    if (!setup.Prepare(error) || !window.Open(width, height, error)) {
        std::cerr << "daycycle screens: " << error << "\n";
        return 2;
    }
    setup.StockAndOpenShop();
    engine::Prefs::SetInt("myLanguage", language);
    engine::Prefs::Commit();
    engine::Engine engine;
    engine::Renderer renderer;
    if (!renderer.Initialize(error)) {
        std::cerr << "daycycle screens: " << error << "\n";
        return 2;
    }
    engine::Random::InitState(7);
    std::filesystem::path shot;
    bool shotOk = true;
    engine.AddSystem(engine::FramePhase::EarlyUpdate, [&] {
        window.Pump();
        engine::HttpClient::Instance().DeliverCompleted();
    });
    engine.AddSystem(engine::FramePhase::EndOfFrame, [] { engine::Prefs::Commit(); });
    engine.AddSystem(engine::FramePhase::Render, [&] {
        if (shot.empty()) return;
        renderer.Render(window.width, window.height);
        if (!bench::WritePng(shot, window.width, window.height, error)) shotOk = false;
        else std::printf("wrote %s\n", shot.string().c_str());
        shot.clear();
        SDL_GL_SwapWindow(window.window);
    });
    const std::string suffix = "-" + std::to_string(width) + "x" + std::to_string(height) + "-lang" +
                               std::to_string(language) + ".png";
    auto take = [&](const std::string& name) {
        shot = outDir / (name + suffix);
        engine.Frame();
        return shotOk;
    };

    // The translation sheet comes with the loading scene; the store's texts are marked from it.
    game::RegisterScenes();
    engine::SceneManager::LoadScene(game::LoadingScene);
    // The sheet is read on another thread in real time while frames take none: wait for it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto parsed = [] {
        game::Localization* l = game::Localization::Instance();
        return l && l->sheetParsed();
    };
    while (!parsed() && std::chrono::steady_clock::now() < giveUp) {
        engine.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!parsed()) std::cerr << "daycycle screens: the translation sheet was not parsed; texts stay English\n";
    if (!bench::LoadStore(engine)) {
        std::cerr << "daycycle screens: the store scene did not load\n";
        return 2;
    }
    game::LightingManager* day = game::LightingManager::Instance();
    if (!day) {
        std::cerr << "daycycle screens: the store has no day cycle\n";
        return 2;
    }
    engine.RunFor(8.0); // customers come in; the date has been revealed
    if (!take("day-morning")) return 2;
    day->TimeOfDay = 19.5f; // 06:07 PM
    engine.RunFor(1.0);
    if (!take("day-evening")) return 2;
    day->TimeOfDay = 23.3f;
    engine.RunUntil([day] { return day->CanStart; }, 30.0);
    engine.RunFor(5.0); // the counter offers the next-day button four seconds after
    if (!take("day-end")) return 2;
    return 0;
}
