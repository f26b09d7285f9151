#include "game/shelves/ShelfHandler.hpp"

namespace game {

void ShelfHandler::Start() {} // Not built yet.
void ShelfHandler::Interact() {} // Not built yet.
void ShelfHandler::NonInteract() {} // Not built yet.
engine::Task ShelfHandler::AddAllProductsToShelf(DeliveryBox* /*deliveryBox*/) { co_return; } // Not built yet.
void ShelfHandler::Save() {} // Not built yet.
void ShelfHandler::CheckForHighlight() {} // Not built yet.
std::string ShelfHandler::SaveKey() const { return {}; } // Not built yet.
void ShelfHandler::ChangeLayerRecursive(engine::Transform* /*parent*/, int /*newLayerName*/) {} // Not built yet.

} // namespace game
