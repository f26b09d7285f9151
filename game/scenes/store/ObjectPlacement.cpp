#include "game/scenes/store/ObjectPlacement.hpp"

#include "engine/physics/BoxCollider.hpp"
#include "engine/ui/Button.hpp"
#include "game/interaction/ObjectMover.hpp"
#include "game/scenes/Primitives.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/StoreHud.hpp"

namespace game::scene {

using engine::GameObject;

void BuildObjectMover(const StoreLayout& l, const StoreHud& hud) {
    auto* mover = GameObject::Create("ObjectMover")->AddComponent<ObjectMover>();
    mover->pickUpButton = hud.pickUp->gameObject();
    mover->dropButton = hud.dropObject;
    mover->rotateLeftButton = hud.rotateLeft;
    mover->rotateRightButton = hud.rotateRight;
    mover->midC = hud.aimMark; // nothing to aim at while a unit is carried
    hud.pickUp->onClick.AddPersistentListener(mover, [](engine::Object* target) {
        static_cast<ObjectMover*>(target)->PickUpObject();
    });
    mover->radius = {l.unitWidth * 0.5f - 0.02f, l.unitHeight * 0.5f - 0.05f, l.unitDepth * 0.5f - 0.02f};
    mover->canCheckForCollisions = true;
    mover->excludedLayers = (1u << 0) | (1u << IgnoreRaycastLayer);

    constexpr float DoorwayClearMetres = 1.5f;
    GameObject* area = MakeNode("Placement Area", nullptr,
                                {0.0f, 0.0f, (l.depth + DoorwayClearMetres) * 0.5f});
    auto* bounds = area->AddComponent<engine::BoxCollider>();
    bounds->size = {l.width, 2.0f, l.depth - DoorwayClearMetres};
    bounds->SetEnabled(false); // only its bounds are read; it takes no part in physics
    mover->boundary = bounds;
}

} // namespace game::scene
