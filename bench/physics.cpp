// Cost of the physics queries and steps the store makes: the interaction ray
// and taps cast every frame against a store-sized scene, and one fixed step
// with the delivered boxes lying about.
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace engine;

namespace {

/// Small fixed generator so every run casts the same rays.
struct Lcg {
    std::uint32_t state = 12345u;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

BoxCollider* StaticBox(const char* name, Vector3 position, Vector3 size, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetPosition(position);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    return box;
}

/// A 30 x 20 m store: floor, four walls, 24 shelf units of 2 shelves with 10
/// products each, a counter, a few boxes and the player: about 500 colliders.
void BuildStore() {
    StaticBox("Floor", {0, -0.5f, 0}, {30, 1, 20});
    StaticBox("WallN", {0, 2, 10}, {30, 4, 0.2f});
    StaticBox("WallS", {0, 2, -10}, {30, 4, 0.2f});
    StaticBox("WallE", {15, 2, 0}, {0.2f, 4, 20});
    StaticBox("WallW", {-15, 2, 0}, {0.2f, 4, 20});
    for (int u = 0; u < 24; ++u) {
        const Vector3 base(-12.0f + 3.5f * static_cast<float>(u % 8), 0.0f, -6.0f + 5.0f * static_cast<float>(u / 8));
        BoxCollider* unit = StaticBox("Unit", base + Vector3(0, 1, 0), {2, 2, 0.6f});
        for (int s = 0; s < 2; ++s)
            for (int p = 0; p < 10; ++p) {
                const Vector3 at = base + Vector3(-0.9f + 0.2f * static_cast<float>(p), 0.6f + 0.7f * static_cast<float>(s), -0.45f);
                StaticBox("Product", at, Vector3(0.15f), unit->transform());
            }
    }
    StaticBox("Counter", {10, 0.5f, -8}, {3, 1, 1});
    for (int i = 0; i < 8; ++i) {
        GameObject* go = GameObject::Create("DeliveryBox");
        go->transform()->SetPosition({-10.0f + static_cast<float>(i), 0.25f, 8.5f});
        go->AddComponent<BoxCollider>()->size = Vector3(0.5f);
        go->AddComponent<Rigidbody>()->isKinematic = true;
    }
    GameObject* player = GameObject::Create("Player");
    player->transform()->SetPosition({0, 0, 0});
    player->AddComponent<CharacterController>();
}

void CastRays(benchmark::State& state, float maxDistance) {
    LogCapture quiet;
    Engine engine;
    BuildStore();
    engine.Frame();
    Lcg random;
    std::vector<Ray> rays;
    for (int i = 0; i < 1000; ++i) {
        const Vector3 eye(random.Range(-14, 14), 1.6f, random.Range(-9, 9));
        const float yaw = random.Range(0.0f, 6.2831853f);
        const float pitch = random.Range(-0.6f, 0.2f);
        rays.emplace_back(eye, Vector3(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)));
    }
    int hits = 0;
    for (auto _ : state) {
        for (const Ray& ray : rays) {
            RaycastHit hit;
            hits += Physics::Raycast(ray, hit, maxDistance) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["colliders"] = engine.GetService<PhysicsWorld>().colliderCount();
    state.counters["hit_share"] =
        static_cast<double>(hits) / (static_cast<double>(state.iterations()) * static_cast<double>(rays.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rays.size()));
}

// 1,000 interaction rays (3 m) against the store.
void BM_Raycast1000Interaction(benchmark::State& state) { CastRays(state, 3.0f); }
BENCHMARK(BM_Raycast1000Interaction)->Unit(benchmark::kMicrosecond);

// 1,000 unlimited rays (taps through a camera) against the store.
void BM_Raycast1000Unlimited(benchmark::State& state) { CastRays(state, Physics::Infinity); }
BENCHMARK(BM_Raycast1000Unlimited)->Unit(benchmark::kMicrosecond);

// 1,000 rays when something moved before each: the sync walks every collider.
void BM_Raycast1000AfterAMove(benchmark::State& state) {
    LogCapture quiet;
    Engine engine;
    BuildStore();
    engine.Frame();
    Transform* player = GameObject::Find("Player")->transform();
    const Ray ray(Vector3(0, 1.6f, 0), Vector3(0, -0.3f, 1));
    float x = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            x = x > 1.0f ? 0.0f : x + 0.001f;
            player->SetPosition({x, 0, 0});
            RaycastHit hit;
            benchmark::DoNotOptimize(Physics::Raycast(ray, hit, 3.0f));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Raycast1000AfterAMove)->Unit(benchmark::kMicrosecond);

/// 50 boxes on the floor (rows of single boxes and some stacked two high), settled.
void StepRestingBoxes(benchmark::State& state, bool keepAwake) {
    LogCapture quiet;
    Engine engine;
    StaticBox("Floor", {0, -0.5f, 0}, {30, 1, 20});
    std::vector<Rigidbody*> boxes;
    for (int i = 0; i < 50; ++i) {
        GameObject* go = GameObject::Create("Box");
        const bool stacked = i >= 40;
        const int slot = stacked ? i - 40 : i;
        go->transform()->SetPosition({-9.0f + 0.9f * static_cast<float>(slot % 20), stacked ? 0.75f : 0.25f,
                                      -2.0f + 1.2f * static_cast<float>(slot / 20)});
        go->AddComponent<BoxCollider>()->size = {0.6f, 0.5f, 0.6f};
        boxes.push_back(go->AddComponent<Rigidbody>());
    }
    engine.RunFor(5.0);
    PhysicsWorld& world = engine.GetService<PhysicsWorld>();
    int sleeping = 0;
    for (Rigidbody* rb : boxes) sleeping += rb->IsSleeping() ? 1 : 0;
    for (auto _ : state) {
        if (keepAwake)
            for (Rigidbody* rb : boxes) rb->WakeUp();
        world.Step(0.02f);
    }
    state.counters["asleep_before"] = sleeping;
}

// One fixed step with 50 resting boxes, asleep as they would be after settling.
void BM_Step50RestingBoxesAsleep(benchmark::State& state) { StepRestingBoxes(state, false); }
BENCHMARK(BM_Step50RestingBoxesAsleep)->Unit(benchmark::kMicrosecond);

// The same step with every box kept awake (the worst case: all just disturbed).
void BM_Step50RestingBoxesAwake(benchmark::State& state) { StepRestingBoxes(state, true); }
BENCHMARK(BM_Step50RestingBoxesAwake)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
