#include "game/scenes/store/Parts.hpp"

#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/guidance/PointerPlacement.hpp"
#include "game/interaction/SimpleInteractableObj.hpp"

namespace game::scene {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::Transform;
using engine::Vector3;

namespace {
const Color HintColor{1.0f, 0.85f, 0.15f, 1.0f};
}

GameObject* MakeBody(Transform* parent, Vector3 size, Vector3 centre) {
    GameObject* body = MakeNode("Body", parent, centre);
    body->layer = IgnoreRaycastLayer;
    AddBoxCollider(body, size);
    return body;
}

engine::WorldText* MakeWorldText(const std::string& name, Transform* parent, Vector3 position, const std::string& text,
                                 float fontSize, Color color, bool facingFront) {
    // A label reads from +Z; the store's fronts face -Z, so those labels turn round.
    GameObject* label = MakeNode(name, parent, position, facingFront ? Vector3{0.0f, 180.0f, 0.0f} : Vector3{});
    auto* world = label->AddComponent<engine::WorldText>();
    world->text = text;
    world->fontSize = fontSize;
    world->color = color;
    return world;
}

GameObject* MakePointer(const std::string& name, Transform* parent, Vector3 position,
                        const std::vector<GameObject*>& marks) {
    Material material = Material::Colored(HintColor);
    material.emission = Color(0.6f, 0.5f, 0.1f, 1.0f);
    material.pulsing = true;
    material.pulseSpeed = 1.5f;
    GameObject* pointer = MakeSolid(name, parent, Mesh::Capsule(0.09f, 0.45f, 10), material, position);
    GameObject* tip = MakeSolid("Tip", pointer->transform(), Mesh::Sphere(0.12f, 10), material, {0.0f, -0.35f, 0.0f});
    pointer->layer = tip->layer = HintLayer;
    auto* placement = pointer->AddComponent<PointerPlacement>();
    for (GameObject* mark : marks) placement->targets.emplace_back(mark);
    pointer->SetActive(false);
    return pointer;
}

SimpleInteractableObj* MakeInteractable(GameObject* object, const std::string& instruction, bool hidesControls) {
    auto* interactable = object->AddComponent<SimpleInteractableObj>();
    interactable->instructionString = instruction;
    interactable->canChange = hidesControls;
    return interactable;
}

} // namespace game::scene
