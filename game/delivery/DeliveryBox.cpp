#include "game/delivery/DeliveryBox.hpp"

namespace game {

void DeliveryBox::Interact() {} // Not built yet.
void DeliveryBox::NonInteract() {} // Not built yet.
void DeliveryBox::Drop() {} // Not built yet.

} // namespace game
