#include "game/scenes/store/LaptopDesk.hpp"

#include "engine/navigation/NavMeshObstacle.hpp"
#include "game/interaction/SimpleInteractableObj.hpp"
#include "game/scenes/Primitives.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/store/Parts.hpp"

namespace game::scene {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;

GameObject* BuildLaptopDesk(const StoreLayout& l, GameObject* laptopPanel) {
    // The laptop desk against the left wall, the laptop facing into the store: its display is on
    // the base's -Z side, so the desk turns -90 degrees to put that side towards +X.
    GameObject* desk = MakeNode("Laptop Desk", nullptr, l.laptopPosition, {0.0f, -90.0f, 0.0f});
    auto* obstacle = desk->AddComponent<engine::NavMeshObstacle>();
    obstacle->center = {0.0f, 0.4f, 0.0f};
    obstacle->size = {1.4f, 0.8f, 0.7f};
    MakeBody(desk->transform(), {1.4f, 0.8f, 0.7f}, {0.0f, 0.4f, 0.0f});
    MakeSolid("Desk Top", desk->transform(), Mesh::Box({1.4f, 0.05f, 0.7f}), Material::Colored(WoodColor), {0.0f, 0.76f, 0.0f});
    for (float x : {-0.64f, 0.64f})
        for (float z : {-0.29f, 0.29f})
            MakeSolid("Leg", desk->transform(), Mesh::Box({0.05f, 0.74f, 0.05f}), Material::Colored(MetalColor), {x, 0.37f, z});
    GameObject* laptop = MakeNode("Laptop", desk->transform(), {0.0f, 0.8f, 0.0f});
    MakeSolid("Base", laptop->transform(), Mesh::Box({0.38f, 0.02f, 0.26f}), Material::Colored({0.3f, 0.3f, 0.33f, 1.0f}));
    GameObject* screen = MakeSolid("Screen", laptop->transform(), Mesh::Box({0.38f, 0.25f, 0.015f}),
                                   Material::Colored({0.15f, 0.15f, 0.18f, 1.0f}), {0.0f, 0.13f, 0.13f}, {-15.0f, 0.0f, 0.0f});
    Material glow = Material::Colored({0.3f, 0.55f, 0.9f, 1.0f});
    glow.emission = Color(0.2f, 0.35f, 0.6f, 1.0f);
    MakeSolid("Display", screen->transform(), Mesh::Box({0.34f, 0.21f, 0.005f}), glow, {0.0f, 0.0f, -0.01f});
    AddBoxCollider(laptop, {0.5f, 0.4f, 0.45f}, {0.0f, 0.15f, 0.0f});
    auto* order = MakeInteractable(laptop, "Order your products form here.", true);
    order->interactEvent.AddPersistentListener(laptopPanel,
                                               [](engine::Object* panel) { static_cast<GameObject*>(panel)->SetActive(true); });
    return MakePointer("Laptop Pointer", desk->transform(), {0.0f, 1.6f, 0.0f}, {laptop});
}

} // namespace game::scene
