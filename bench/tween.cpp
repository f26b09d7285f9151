// Cost of the tween runner with 1,000 tweens alive: items flying into bags,
// notes and coins sliding across the counter, boxes lifting, labels fading.
#include "engine/core/Engine.hpp"
#include "engine/tween/Tween.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int TweenCount = 1000;

/// 1,000 objects, each with a tween far from its end, of the kind `pick` gives.
template <class Pick>
std::vector<engine::Transform*> Populate(Pick&& pick) {
    std::vector<engine::Transform*> transforms;
    for (int i = 0; i < TweenCount; ++i) {
        engine::Transform* t = engine::GameObject::Create("Item")->transform();
        pick(t, i);
        transforms.push_back(t);
    }
    return transforms;
}

// One runner step over 1,000 world-position tweens (the commonest kind).
void BM_Step1000Moves(benchmark::State& state) {
    engine::Engine engine;
    Populate([](engine::Transform* t, int i) {
        engine::Tween::Move(t, engine::Vector3(static_cast<float>(i), 1.0f, 2.0f), 1.0e6f);
    });
    engine.Frame();
    auto& runner = engine.GetService<engine::TweenRunner>();
    for (auto _ : state) runner.Step();
    state.SetItemsProcessed(state.iterations() * TweenCount);
}
BENCHMARK(BM_Step1000Moves);

// One runner step over a mix: moves, rotations, Euler angles, scales, values.
void BM_Step1000Mixed(benchmark::State& state) {
    engine::Engine engine;
    float sink = 0.0f;
    Populate([&](engine::Transform* t, int i) {
        const float f = static_cast<float>(i);
        switch (i % 5) {
        case 0: engine::Tween::Move(t, engine::Vector3(f, 0.0f, 0.0f), 1.0e6f); break;
        case 1: engine::Tween::Rotate(t, engine::Vector3(0.0f, f, 0.0f), 1.0e6f); break;
        case 2: engine::Tween::EulerAngles(t, engine::Vector3(-90.0f, 0.0f, f), 1.0e6f).SetEase(engine::Ease::Linear); break;
        case 3: engine::Tween::Scale(t, 0.0f, 1.0e6f); break;
        default: engine::Tween::Value(0.0f, f, 1.0e6f, [&sink](float v) { sink += v; }); break;
        }
    });
    engine.Frame();
    auto& runner = engine.GetService<engine::TweenRunner>();
    for (auto _ : state) runner.Step();
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * TweenCount);
}
BENCHMARK(BM_Step1000Mixed);

// Churn: 1,000 short tweens made, run to their end with a callback, and removed, per frame.
void BM_Make1000AndFinishInAFrame(benchmark::State& state) {
    engine::Engine engine;
    auto transforms = Populate([](engine::Transform*, int) {});
    int completions = 0;
    for (auto _ : state) {
        for (engine::Transform* t : transforms)
            engine::Tween::Move(t, engine::Vector3(1.0f), 0.0f).OnComplete([&completions] { ++completions; });
        engine.Frame();
    }
    benchmark::DoNotOptimize(completions);
    state.SetItemsProcessed(state.iterations() * TweenCount);
}
BENCHMARK(BM_Make1000AndFinishInAFrame);

} // namespace

BENCHMARK_MAIN();
