// Nav mesh costs in a store-sized scene: a 30 x 30 m floor with 40 pieces of
// furniture. Rebuilding happens each time the player sets furniture down; the
// crowd update runs every frame with the customers and passers-by walking.
#include "engine/core/Engine.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/navigation/NavMeshObstacle.hpp"
#include "engine/navigation/NavMeshSurface.hpp"

#include <benchmark/benchmark.h>

#include <vector>

using namespace engine;

namespace {

/// 30 x 30 m floor centred on the origin; 5 rows of 8 shelf units (2.4 x 1.8 x 0.8 m) with aisles between.
void BuildStore() {
    auto* floor = GameObject::Create("Floor")->AddComponent<NavMeshSurface>();
    floor->size = {30.0f, 0.0f, 30.0f};
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 8; ++col) {
            auto* shelf = GameObject::Create("Shelf")->AddComponent<NavMeshObstacle>();
            shelf->size = {2.4f, 1.8f, 0.8f};
            shelf->transform()->SetPosition(
                {-12.25f + 3.5f * static_cast<float>(col), 0.9f, -10.0f + 5.0f * static_cast<float>(row)});
            shelf->transform()->SetEulerAngles({0.0f, (row + col) % 3 == 0 ? 15.0f : 0.0f, 0.0f});
        }
}

void BM_NavMeshBuildStore30x30With40Obstacles(benchmark::State& state) {
    Engine engine;
    BuildStore();
    NavMesh& mesh = engine.GetService<NavMesh>();
    for (auto _ : state) {
        bool built = mesh.Rebuild();
        benchmark::DoNotOptimize(built);
    }
    state.counters["polygons"] = static_cast<double>(mesh.polygonCount());
}
BENCHMARK(BM_NavMeshBuildStore30x30With40Obstacles)->Unit(benchmark::kMillisecond);

// One frame of 20 agents walking between aisle ends; each picks the next point when it arrives.
void BM_CrowdUpdate20Agents(benchmark::State& state) {
    Engine engine;
    BuildStore();
    NavMesh& mesh = engine.GetService<NavMesh>();
    mesh.Build();
    std::vector<Vector3> points;
    for (int i = 0; i < 12; ++i)
        points.push_back({-13.5f + 27.0f * static_cast<float>(i % 2), 0.0f, -12.5f + 2.5f * static_cast<float>(i / 2)});
    std::vector<NavMeshAgent*> agents;
    std::vector<std::size_t> next;
    for (int i = 0; i < 20; ++i) {
        GameObject* go = GameObject::Create("Customer");
        go->transform()->SetPosition(points[static_cast<std::size_t>(i) % points.size()] + Vector3(0, 0, 0.9f));
        agents.push_back(go->AddComponent<NavMeshAgent>());
        next.push_back((static_cast<std::size_t>(i) * 5 + 3) % points.size());
        agents.back()->SetDestination(points[next.back()]);
    }
    for (auto _ : state) {
        engine.Frame();
        for (std::size_t i = 0; i < agents.size(); ++i)
            if (!agents[i]->pathPending() && agents[i]->remainingDistance() < 0.6f) {
                next[i] = (next[i] + 7) % points.size();
                agents[i]->SetDestination(points[next[i]]);
            }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(agents.size()));
}
BENCHMARK(BM_CrowdUpdate20Agents)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
