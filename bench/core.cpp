#include "engine/core/Engine.hpp"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

class Spinner : public Component {
public:
    float angle = 0.0f;
    void Update() override { angle += Time::deltaTime(); }
};

// One frame over 10,000 components with a trivial Update.
void BM_FrameWith10kUpdates(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 10'000; ++i) GameObject::Create("Spinner")->AddComponent<Spinner>();
    engine.Frame(); // Start runs once
    for (auto _ : state) engine.Frame();
}
BENCHMARK(BM_FrameWith10kUpdates)->Unit(benchmark::kMillisecond);

Task WaitOneFrame(int& finished) {
    co_await NextFrame{};
    ++finished;
}

// Starting a routine that waits one frame, and finishing it, per routine. A
// batch of 1,000 routines is started and run to the end in each iteration, so
// the frame's own cost is shared out as it is in play.
void BM_RoutineWaitingOneFrame(benchmark::State& state) {
    Engine engine;
    auto* host = GameObject::Create("Host")->AddComponent<Spinner>();
    engine.Frame();
    int finished = 0;
    constexpr int batch = 1000;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) host->StartCoroutine(WaitOneFrame(finished));
        engine.Frame();
    }
    benchmark::DoNotOptimize(finished);
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["per_routine"] =
        benchmark::Counter(static_cast<double>(state.iterations() * batch), benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineWaitingOneFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
