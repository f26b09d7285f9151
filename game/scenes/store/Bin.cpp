#include "game/scenes/store/Bin.hpp"

#include "engine/navigation/NavMeshObstacle.hpp"
#include "game/core/GameManager.hpp"
#include "game/interaction/SimpleInteractableObj.hpp"
#include "game/scenes/Primitives.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/store/Parts.hpp"

namespace game::scene {

using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::Transform;
using engine::Vector3;

Bin BuildBin(const StoreLayout& l, GameManager* manager) {
    Bin built;
    GameObject* bin = MakeSolid("Bin", nullptr, Mesh::Cylinder(0.35f, 0.9f, 20), Material::Colored({0.2f, 0.4f, 0.25f, 1.0f}),
                                l.binPosition + Vector3{0.0f, 0.45f, 0.0f});
    AddBoxCollider(bin, {0.7f, 0.9f, 0.7f});
    bin->AddComponent<engine::NavMeshObstacle>()->size = {0.7f, 0.9f, 0.7f};
    MakeSolid("Lid Rim", bin->transform(), Mesh::Cylinder(0.37f, 0.04f, 20), Material::Colored({0.12f, 0.25f, 0.15f, 1.0f}),
              {0.0f, 0.46f, 0.0f});
    built.mouth = MakeNode("Bin Mouth", bin->transform(), {0.0f, 0.3f, 0.0f})->transform();
    auto* throwAway = MakeInteractable(bin, "Throw the box into this trash can.", false);
    Transform* mouth = built.mouth;
    throwAway->interactEvent.AddPersistentListener(manager, [mouth](engine::Object* target) {
        static_cast<GameManager*>(target)->DisposeCurrentBox(mouth);
    });
    built.pointer = MakePointer("Bin Pointer", bin->transform(), {0.0f, 1.2f, 0.0f}, {bin});
    return built;
}

} // namespace game::scene
