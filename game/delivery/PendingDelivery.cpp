#include "game/delivery/PendingDelivery.hpp"

namespace game {

void PendingDelivery::Save() {} // Not built yet.

} // namespace game
