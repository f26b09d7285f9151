// Not a benchmark: the driver that makes the README's screenshots under docs/ (see
// bench/README.md). It loads the store in a 1280x720 window on the stepped clock with a fixed
// seed, lets the customers come in, and writes the store by day, the store by evening (the
// lighting the day cycle will give at dusk, set here by hand), the checkout view and a cash
// payment panel.

#include "bench/PngWriter.hpp"
#include "bench/RenderBench.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/Renderer.hpp"
#include "game/checkout/CashPaymentCheckout.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/GameManager.hpp"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

template <typename T>
T* FindInScenes(engine::Engine& engine) {
    T* found = nullptr;
    engine.ForEachRoot([&](engine::GameObject* root) {
        if (!found)
            if (auto all = root->GetComponentsInChildren<T>(true); !all.empty()) found = all.front();
    });
    return found;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path outDir =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(SUPERMARKET_CONTENT_DIR) / ".." / "docs";
    if (argc > 2 || (argc == 2 && std::string(argv[1]).rfind("-", 0) == 0)) {
        std::cerr << "usage: bench_screenshots [OUTPUT_DIR]   (default: the source tree's docs/)\n";
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    engine::Log::SetConsoleEnabled(false);

    std::string error;
    bench::GameSetup setup;
    bench::BenchWindow window;
    if (!setup.Prepare(error) || !window.Open(1280, 720, error)) {
        std::cerr << "screenshots: " << error << "\n";
        return 2;
    }
    setup.StockAndOpenShop();
    engine::Engine engine;
    engine::Renderer renderer;
    if (!renderer.Initialize(error)) {
        std::cerr << "screenshots: " << error << "\n";
        return 2;
    }
    engine::Random::InitState(7);
    bool drawing = false;
    std::filesystem::path shot;
    bool shotOk = true;
    engine.AddSystem(engine::FramePhase::EarlyUpdate, [&] { window.Pump(); });
    engine.AddSystem(engine::FramePhase::EndOfFrame, [] { engine::Prefs::Commit(); });
    engine.AddSystem(engine::FramePhase::Render, [&] {
        if (!drawing && shot.empty()) return;
        renderer.Render(window.width, window.height);
        if (!shot.empty()) {
            if (!bench::WritePng(shot, window.width, window.height, error)) shotOk = false;
            else std::printf("wrote %s\n", shot.string().c_str());
            shot.clear();
        }
        SDL_GL_SwapWindow(window.window);
    });
    auto take = [&](const char* name) {
        shot = outDir / name;
        engine.Frame();
        return shotOk;
    };
    auto run = [&](double seconds) { engine.RunFor(seconds); };

    if (!bench::LoadStore(engine)) {
        std::cerr << "screenshots: the store scene did not load\n";
        return 2;
    }
    // The shop opens two seconds in; wait until most customers are in the store.
    engine.RunUntil([] { return bench::CustomersOut() >= 6; }, 120.0);
    run(6.0);
    if (!take("store-day.png")) return 2;

    // Dusk, as the day cycle will light it: warm low sun, bluish ambient, dim sky, store lights on.
    engine::RenderSettings& settings = engine::RenderSettings::Get();
    const engine::Color dayAmbient = settings.ambientLight;
    engine::Light* sun = engine::Light::sun();
    const engine::Color daySun = sun ? sun->color : engine::Color(1.0f);
    const engine::Quaternion daySunRotation = sun ? sun->transform()->localRotation() : engine::Quaternion();
    settings.ambientLight = engine::Color(0.24f, 0.22f, 0.34f, 1.0f);
    if (sun) {
        sun->color = engine::Color(1.0f, 0.55f, 0.28f, 1.0f);
        sun->transform()->SetLocalEulerAngles({8.0f, 60.0f, 0.0f});
    }
    float dayExposure = 1.0f;
    if (settings.skybox) {
        dayExposure = settings.skybox->GetFloat("_Exposure");
        settings.skybox->SetFloat("_Exposure", 0.55f);
    }
    game::GameManager* manager = FindInScenes<game::GameManager>(engine);
    engine::GameObject* shopLight = manager ? manager->shopLight.get() : nullptr;
    const bool lightsWereOn = shopLight && shopLight->activeSelf();
    if (shopLight) shopLight->SetActive(true);
    if (!take("store-evening.png")) return 2;
    settings.ambientLight = dayAmbient;
    if (sun) {
        sun->color = daySun;
        sun->transform()->SetLocalRotation(daySunRotation);
    }
    if (settings.skybox) settings.skybox->SetFloat("_Exposure", dayExposure);
    if (shopLight) shopLight->SetActive(lightsWereOn);

    game::CheckoutHandler* checkout = FindInScenes<game::CheckoutHandler>(engine);
    if (!checkout) {
        std::cerr << "screenshots: the store has no checkout counter\n";
        return 2;
    }
    checkout->CanPlaceAtCheckout(true);
    run(1.0);
    if (!take("checkout.png")) return 2;

    // A customer has handed over $20 for a $13.45 sale.
    if (game::CashPaymentCheckout* cash = checkout->cashPaymentCheckout.get()) {
        for (engine::Transform* t = cash->transform(); t; t = t->parent()) t->gameObject()->SetActive(true);
        cash->SetUI(20.0f, 13.45f);
        run(0.5);
        if (!take("payment-cash.png")) return 2;
    } else {
        std::cerr << "screenshots: the checkout has no cash panel\n";
        return 2;
    }
    return 0;
}
