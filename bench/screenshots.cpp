// Not a benchmark: the driver that makes the README's screenshots under docs/ (see
// bench/README.md). It loads the store in a 1280x720 window on the stepped clock with a fixed
// seed, lets the customers come in, and writes the store by day, the store by evening (lit by
// the day cycle), the checkout view, a cash
// payment panel and the glass front with the sky behind it.

#include "bench/PngWriter.hpp"
#include "bench/RenderBench.hpp"
#include "game/progression/LightingManager.hpp"
#include "engine/core/Camera.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderScale.hpp"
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
    // Full size whatever the machine: the pictures must not depend on how fast it draws.
    engine::RenderScale::Get().Choose(1.0f);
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
        window.Swap();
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

    // The evening as the day cycle lights it, then back to the same hour of the day.
    game::LightingManager* day = game::LightingManager::Instance();
    if (!day) {
        std::cerr << "screenshots: the store has no day cycle\n";
        return 2;
    }
    const float dayHour = day->TimeOfDay;
    day->TimeOfDay = 19.5f;
    run(0.5);
    if (!take("store-evening.png")) return 2;
    day->TimeOfDay = dayHour;
    run(0.5);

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
        cash->gameObject()->SetActive(false);
    } else {
        std::cerr << "screenshots: the checkout has no cash panel\n";
        return 2;
    }

    // The glass front from inside, looking out and a little up, so the sky shows through it.
    checkout->CanPlaceAtCheckout(false);
    engine::FirstPersonController* player = FindInScenes<engine::FirstPersonController>(engine);
    if (!player || !player->camera()) {
        std::cerr << "screenshots: the store has no player\n";
        return 2;
    }
    player->transform()->SetPosition({1.5f, 0.0f, 5.0f});
    player->transform()->SetLocalRotation(engine::math::Euler({0.0f, 180.0f, 0.0f}));
    player->camera()->transform()->SetLocalRotation(engine::math::Euler({-3.0f, 0.0f, 0.0f}));
    run(0.5);
    if (!take("glass-front.png")) return 2;
    return 0;
}
