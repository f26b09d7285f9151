#pragma once

// A small world that uses the engine modules together, for tests: a floor that
// is both a collider and a walkable surface, four walls, a shelf in the middle,
// a few boxes dropped onto a pile, an agent with a kinematic body that walks
// around the shelf to a goal trigger, and a sign moved by a chain of tweens.
// Call BuildTestScene() inside a running Engine, then NavMesh::Build().

#include "engine/core/Engine.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/navigation/NavMeshObstacle.hpp"
#include "engine/navigation/NavMeshSurface.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/tween/Tween.hpp"

#include <string>
#include <vector>

namespace testscene {

using namespace engine;

/// Counts what enters and leaves the trigger on its object.
class TriggerCounter : public Component {
public:
    int enters = 0;
    int exits = 0;
    Ref<Collider> lastEntered;
    void OnTriggerEnter(Collider* other) override {
        ++enters;
        lastEntered = other;
    }
    void OnTriggerExit(Collider* /*other*/) override { ++exits; }
};

/// Raises, turns and shrinks its object one tween after another once it starts,
/// writing each finished stage (and the game time it finished) down.
class SignChain : public Component {
public:
    Vector3 raiseBy{0.0f, 1.0f, 0.0f};
    float turnDeg = 90.0f;
    float scaleTo = 0.5f;
    float stepSeconds = 0.5f;
    std::vector<std::string> stages;
    std::vector<double> stageTimes;

    void Start() override { StartCoroutine(Run(this)); }

private:
    void Done(const char* stage) {
        stages.emplace_back(stage);
        stageTimes.push_back(Time::time());
    }
    static Task Run(SignChain* self) {
        Transform* t = self->transform();
        co_await Tween::Move(t, t->position() + self->raiseBy, self->stepSeconds);
        self->Done("raised");
        co_await Tween::Rotate(t, Vector3(0.0f, self->turnDeg, 0.0f), self->stepSeconds);
        self->Done("turned");
        co_await Tween::Scale(t, self->scaleTo, self->stepSeconds);
        self->Done("shrunk");
    }
};

/// What to build; change a field or two, as scene definitions go.
struct TestSceneDef {
    Vector3 floorSize{20.0f, 0.2f, 20.0f}; ///< the floor's top face is at y = 0
    float wallHeight = 2.5f;
    float wallThickness = 0.3f;
    Vector3 shelfSize{1.2f, 2.0f, 8.0f};   ///< stands at the origin, across the straight way
    int boxCount = 4;
    float boxSize = 0.5f;
    Vector3 pileAt{-5.0f, 0.0f, 6.0f};     ///< where the boxes land
    Vector3 agentStart{-6.0f, 0.0f, 0.0f};
    Vector3 goal{6.0f, 0.0f, 0.0f};        ///< centre of the goal trigger, on the floor
    Vector3 signAt{0.0f, 3.0f, -8.0f};
};

struct TestScene {
    GameObject* floor = nullptr;
    std::vector<GameObject*> walls;
    GameObject* shelf = nullptr;
    std::vector<Rigidbody*> boxes;      ///< dropped from above, in the order they fall
    NavMeshAgent* agent = nullptr;
    TriggerCounter* goalTrigger = nullptr;
    SignChain* sign = nullptr;
    Vector3 goal{0.0f};
};

/// A box that blocks both bodies and agents.
inline GameObject* SolidBox(const std::string& name, const Vector3& position, const Vector3& size) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->AddComponent<BoxCollider>()->size = size;
    go->AddComponent<NavMeshObstacle>()->size = size;
    return go;
}

inline TestScene BuildTestScene(const TestSceneDef& def = {}) {
    TestScene scene;
    scene.goal = def.goal;

    scene.floor = GameObject::Create("Floor");
    scene.floor->transform()->SetPosition({0.0f, -def.floorSize.y * 0.5f, 0.0f});
    scene.floor->AddComponent<BoxCollider>()->size = def.floorSize;
    scene.floor->AddComponent<NavMeshSurface>()->size = def.floorSize;

    const float hx = def.floorSize.x * 0.5f - def.wallThickness * 0.5f;
    const float hz = def.floorSize.z * 0.5f - def.wallThickness * 0.5f;
    const float wy = def.wallHeight * 0.5f;
    scene.walls.push_back(SolidBox("WallNorth", {0.0f, wy, hz}, {def.floorSize.x, def.wallHeight, def.wallThickness}));
    scene.walls.push_back(SolidBox("WallSouth", {0.0f, wy, -hz}, {def.floorSize.x, def.wallHeight, def.wallThickness}));
    scene.walls.push_back(SolidBox("WallEast", {hx, wy, 0.0f}, {def.wallThickness, def.wallHeight, def.floorSize.z}));
    scene.walls.push_back(SolidBox("WallWest", {-hx, wy, 0.0f}, {def.wallThickness, def.wallHeight, def.floorSize.z}));

    scene.shelf = SolidBox("Shelf", {0.0f, def.shelfSize.y * 0.5f, 0.0f}, def.shelfSize);

    // Dropped one above the other, each a little off the one below, so they settle as a pile.
    for (int i = 0; i < def.boxCount; ++i) {
        const float fi = static_cast<float>(i);
        GameObject* go = SolidBox("Box" + std::to_string(i),
                                  def.pileAt + Vector3(0.04f * ((i % 2) ? 1.0f : -1.0f), def.boxSize * (0.5f + 1.4f * fi) + 0.3f,
                                                       0.02f * fi),
                                  Vector3(def.boxSize));
        go->transform()->SetEulerAngles({0.0f, 8.0f * fi, 0.0f});
        scene.boxes.push_back(go->AddComponent<Rigidbody>());
    }

    GameObject* walker = GameObject::Create("Customer");
    walker->transform()->SetPosition(def.agentStart);
    auto* capsule = walker->AddComponent<CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    capsule->center = {0.0f, 0.9f, 0.0f};
    auto* body = walker->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    scene.agent = walker->AddComponent<NavMeshAgent>();

    GameObject* goal = GameObject::Create("Goal");
    goal->transform()->SetPosition(def.goal);
    auto* volume = goal->AddComponent<BoxCollider>();
    volume->isTrigger = true;
    volume->size = {1.5f, 2.0f, 1.5f};
    volume->center = {0.0f, 1.0f, 0.0f};
    scene.goalTrigger = goal->AddComponent<TriggerCounter>();

    GameObject* sign = GameObject::Create("Sign");
    sign->transform()->SetPosition(def.signAt);
    scene.sign = sign->AddComponent<SignChain>();
    return scene;
}

} // namespace testscene
