/*
 * Gives static access to the scene handler's references: each accessor asks for the handler first
 * and passes on null when there is none, so callers must check the result.
 */
#include "game/delivery/PlayerHandler.hpp"

#include "engine/input/FirstPersonController.hpp"
#include "game/delivery/DeliveryBox.hpp"

namespace game {

// The accessors never create a bare handler: without one in the scene they answer null.
PlayerHandler* PlayerHandler::Existing() {
    // The scene search runs only while the cache is empty. A failed search stores nothing, so a
    // handler that appears later is still found by the next call.
    if (PlayerHandler* cached = cache_.get()) return cached;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    PlayerHandler* found = engine->FindObjectOfType<PlayerHandler>();
    if (found) cache_ = found;
    return found;
}

engine::GameObject* PlayerHandler::BoxCam() {
    PlayerHandler* player = Existing();
    return player ? player->boxCam.get() : nullptr;
}

engine::Transform* PlayerHandler::BoxPosT() {
    PlayerHandler* player = Existing();
    return player ? player->boxPosT.get() : nullptr;
}

engine::FirstPersonController* PlayerHandler::FCP() {
    PlayerHandler* player = Existing();
    return player ? player->fpc.get() : nullptr;
}

DeliveryBox* PlayerHandler::CurrentDeliveryBox() {
    PlayerHandler* player = Existing();
    return player ? player->currentDeliveryBox.get() : nullptr;
}

} // namespace game
