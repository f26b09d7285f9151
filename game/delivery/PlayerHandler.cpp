#include "game/delivery/PlayerHandler.hpp"

namespace game {

engine::GameObject* PlayerHandler::BoxCam() { return nullptr; } // Not built yet.
engine::Transform* PlayerHandler::BoxPosT() { return nullptr; } // Not built yet.
engine::FirstPersonController* PlayerHandler::FCP() { return nullptr; } // Not built yet.
DeliveryBox* PlayerHandler::CurrentDeliveryBox() { return nullptr; } // Not built yet.

} // namespace game
