#include "game/scenes/store/Walkers.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/animation/HumanoidRig.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/customers/ManMovement.hpp"
#include "game/scenes/Primitives.hpp"

#include <array>
#include <string>

namespace game::scene {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::Transform;
using engine::Vector3;

namespace {

struct WalkerLook {
    Color coat;
    Color trousers;
    Color skin;
    float height;
};

constexpr std::array<WalkerLook, 3> Looks{{
    {{0.55f, 0.25f, 0.2f, 1.0f}, {0.2f, 0.2f, 0.25f, 1.0f}, {0.87f, 0.67f, 0.5f, 1.0f}, 1.75f},
    {{0.25f, 0.35f, 0.55f, 1.0f}, {0.35f, 0.3f, 0.25f, 1.0f}, {0.45f, 0.3f, 0.2f, 1.0f}, 1.68f},
    {{0.3f, 0.5f, 0.3f, 1.0f}, {0.15f, 0.15f, 0.18f, 1.0f}, {0.96f, 0.8f, 0.69f, 1.0f}, 1.82f},
}};

/// A figure of primitives on its own rig.
void BuildFigure(Transform* walker, const WalkerLook& look, const std::string& avatar) {
    GameObject* body = MakeNode("Body", walker);
    auto* rig = body->AddComponent<engine::HumanoidRig>();
    rig->avatar = avatar;
    const float h = look.height;
    Transform* hips = engine::HumanoidRig::CreateSkeleton(body->transform(), h);
    Transform* spine = hips->Find("Spine");
    Transform* head = spine->Find("Head");
    const float legLength = 0.53f * h - 0.04f;
    const float armLength = 0.36f * h;
    auto part = [](const char* name, Transform* bone, std::shared_ptr<const Mesh> mesh, Color color, Vector3 at) {
        MakeSolid(name, bone, std::move(mesh), Material::Colored(color), at);
    };
    part("Pelvis", hips, Mesh::RoundedBox({0.3f, 0.18f, 0.2f}, 0.05f), look.trousers, {0.0f, 0.02f, 0.0f});
    part("Coat", spine, Mesh::RoundedBox({0.38f, 0.32f * h, 0.23f}, 0.06f), look.coat, {0.0f, 0.15f * h, 0.0f});
    part("Face", head, Mesh::Sphere(0.11f, 16), look.skin, {0.0f, 0.1f, 0.0f});
    part("Hair", head, Mesh::RoundedBox({0.23f, 0.08f, 0.23f}, 0.035f), {0.15f, 0.1f, 0.07f, 1.0f},
         {0.0f, 0.19f, -0.01f});
    for (const char* side : {"LeftArm", "RightArm"}) {
        Transform* arm = spine->Find(side);
        part("Sleeve", arm, Mesh::Capsule(0.055f, armLength, 10), look.coat, {0.0f, -armLength * 0.5f, 0.0f});
        part("Hand", arm, Mesh::Sphere(0.045f, 10), look.skin, {0.0f, -armLength, 0.0f});
    }
    for (const char* side : {"LeftLeg", "RightLeg"}) {
        Transform* leg = hips->Find(side);
        part("Trouser", leg, Mesh::Capsule(0.07f, legLength, 10), look.trousers, {0.0f, -legLength * 0.5f, 0.0f});
        part("Shoe", leg, Mesh::RoundedBox({0.1f, 0.07f, 0.22f}, 0.03f), {0.12f, 0.1f, 0.1f, 1.0f},
             {0.0f, -legLength - 0.01f, 0.05f});
    }
}

} // namespace

std::vector<ManMovement*> BuildWalkers(const StoreLayout& layout) {
    GameObject* holder = GameObject::Create("Walkers");
    // The pavement runs from the glass front (z = 0) out to the road (z = -pavementDepth). The
    // walkers keep to the stretch east of the door, along the kerb: the customers wait west of
    // the door, and the crowd would push a customer aside as a walker passed. Every walker goes
    // round the same loop the same way, out along the kerb and back a lane further in, so two
    // never meet head on.
    const float east = layout.pavementWidth * 0.5f - 1.5f;
    const float west = layout.doorWidth * 0.5f + 3.0f;
    const float kerb = -layout.pavementDepth + 0.6f;
    const float inner = kerb + 1.0f;
    constexpr int Count = 3;
    constexpr float PauseSec = 2.0f;
    constexpr float Speed = 1.3f;

    std::vector<ManMovement*> walkers;
    for (int i = 0; i < Count; ++i) {
        const std::string name = "Walker" + std::to_string(i + 1);
        // Each turns at corners of its own: a walker standing on a waypoint would keep another
        // from ever reaching the same one.
        const float turnEast = east - 0.9f * static_cast<float>(i);
        const float turnWest = west + 0.9f * static_cast<float>(i);
        const std::array<Vector3, 4> loop{
            {{turnEast, 0.0f, kerb}, {turnEast, 0.0f, inner}, {turnWest, 0.0f, inner}, {turnWest, 0.0f, kerb}}};
        Transform* points = MakeNode(name + " Waypoints", holder->transform())->transform();
        for (std::size_t k = 0; k < loop.size(); ++k) MakeNode("Waypoint" + std::to_string(k + 1), points, loop[k]);

        // Spread round the loop, each heading for the next corner.
        const float along = static_cast<float>(i) / Count * 2.0f; // 0 .. 2: out, then back
        const bool outward = along < 1.0f;
        const float x = outward ? west + 1.8f + (east - west - 3.6f) * along
                                : east - 1.8f - (east - west - 3.6f) * (along - 1.0f);
        const Vector3 start{x, 0.0f, outward ? kerb : inner};
        GameObject* object = MakeNode(name, holder->transform(), start);
        auto* agent = object->AddComponent<engine::NavMeshAgent>();
        agent->speed = Speed;
        agent->radius = 0.25f;
        agent->height = 1.8f;
        agent->acceleration = 6.0f;
        auto* animator = object->AddComponent<engine::Animator>();
        animator->controller = engine::AnimatorController::Humanoid({"walk"});
        animator->avatar = name;
        BuildFigure(object->transform(), Looks[static_cast<std::size_t>(i) % Looks.size()], name);
        MakePersonBody(object->transform(), agent->radius, agent->height);

        auto* walker = object->AddComponent<ManMovement>();
        for (int k = 0; k < points->childCount(); ++k) walker->waypoints.emplace_back(points->GetChild(k));
        walker->currentWaypointIndex = outward ? 0 : 2;
        walker->waitTimeAtWaypoint = PauseSec;
        walker->anim = animator;
        walkers.push_back(walker);
    }
    return walkers;
}

} // namespace game::scene
