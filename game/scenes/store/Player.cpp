#include "game/scenes/store/Player.hpp"

#include "engine/core/Camera.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/physics/CharacterController.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PlayerHandler.hpp"
#include "game/interaction/FallGuard.hpp"
#include "game/interaction/IInteractable.hpp"
#include "game/interaction/RaycastHandler.hpp"
#include "game/scenes/Primitives.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/StoreHud.hpp"
#include "game/scenes/store/Parts.hpp"

namespace game::scene {

using engine::GameObject;

StorePlayer BuildPlayer(const StoreLayout& l, const StoreHud& hud) {
    StorePlayer built;
    GameObject* player = MakeNode("Player", nullptr, l.playerPosition, {0.0f, l.playerYaw, 0.0f});
    player->tag = "Player";
    // The rays of the view and the checkout taps pass through the player's own body.
    player->layer = IgnoreRaycastLayer;
    auto* body = player->AddComponent<engine::CharacterController>();
    body->radius = 0.35f;
    body->height = 1.8f;
    body->center = {0.0f, 0.9f, 0.0f};
    // The same body for the walkers and customers, who steer round it.
    auto* presence = player->AddComponent<engine::NavMeshAgent>();
    presence->followsObject = true;
    presence->radius = body->radius;
    presence->height = body->height;

    GameObject* eye = MakeNode("Main Camera", player->transform(), {0.0f, l.playerEyeHeight, 0.0f});
    eye->tag = "MainCamera";
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->cullingMask = AllButHeldBox;
    built.camera = camera;
    auto* ray = eye->AddComponent<RaycastHandler>();
    ray->playerCamera = camera;
    ray->interactDistance = l.interactDistance;
    built.ray = ray;

    // The carried box is drawn on its own layer by a camera that never sees the world.
    GameObject* boxCam = MakeNode("Box Camera", eye->transform());
    auto* boxCamera = boxCam->AddComponent<engine::Camera>();
    boxCamera->cullingMask = 1u << HeldBoxLayer;
    boxCamera->clearFlags = engine::Camera::ClearFlags::Depth;
    boxCamera->depth = 1.0f;
    boxCamera->nearClipPlane = 0.05f;
    GameObject* holdPoint = MakeNode("BoxPos", eye->transform(), l.holdPoint);

    auto* fpc = player->AddComponent<engine::FirstPersonController>();
    fpc->moveSpeed = l.playerMoveSpeed;
    fpc->playerCamera = camera;
    fpc->joystick = hud.joystick;
    fpc->lookArea = hud.lookArea;
    fpc->moveHint = hud.moveHint;
    fpc->turnHint = hud.turnHint;
    built.controller = fpc;

    // Out of the world by any gap: back inside the door, facing the shop.
    GameObject* door = MakeNode("Door Return Point", nullptr, {0.0f, 0.05f, 1.2f});
    player->AddComponent<FallGuard>()->returnPoint = door->transform();

    auto* handler = player->AddComponent<PlayerHandler>();
    handler->boxCam = boxCam;
    handler->boxPosT = holdPoint->transform();
    handler->fpc = fpc;
    built.handler = handler;
    return built;
}

} // namespace game::scene
