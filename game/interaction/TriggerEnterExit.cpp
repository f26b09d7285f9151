#include "game/interaction/TriggerEnterExit.hpp"

namespace game {

void TriggerEnterExit::OnTriggerEnter(engine::Collider* /*other*/) {} // Not built yet.
void TriggerEnterExit::OnTriggerExit(engine::Collider* /*other*/) {} // Not built yet.

} // namespace game
