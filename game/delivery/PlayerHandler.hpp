#pragma once

#include "game/core/Singleton.hpp"

namespace engine {
class FirstPersonController;
}

namespace game {

class DeliveryBox;

/// The player's references and the box in hand.
class PlayerHandler : public Singleton<PlayerHandler> {
public:
    engine::Ref<engine::GameObject> boxCam;             ///< the box camera; inactive in checkout mode
    engine::Ref<engine::Transform> boxPosT;             ///< the hold point in front of the camera
    engine::Ref<engine::FirstPersonController> fpc;     ///< movement and look (canMove, canRotate)
    engine::Ref<DeliveryBox> currentDeliveryBox;        ///< the box in the player's hands, or none

    FIELDS(boxCam, boxPosT, fpc, currentDeliveryBox)

    // Accessors to the scene instance's fields; null when there is no instance or the field is unset.
    static engine::GameObject* BoxCam();
    static engine::Transform* BoxPosT();
    static engine::FirstPersonController* FCP();
    static DeliveryBox* CurrentDeliveryBox();

private:
    /// The scene's handler, or null; unlike Instance() it never creates one.
    static PlayerHandler* Existing();
};

} // namespace game
