/*
 * Forwards physics trigger callbacks to scene events, filtering entry and exit by separate tags; a
 * null collider is ignored.
 */
#include "game/interaction/TriggerEnterExit.hpp"

#include "engine/physics/Collider.hpp"

namespace game {

void TriggerEnterExit::OnTriggerEnter(engine::Collider* other) {
    if (other && other->gameObject()->CompareTag(EnterTag)) TriggerEnterEvent.Invoke();
}

void TriggerEnterExit::OnTriggerExit(engine::Collider* other) {
    if (other && other->gameObject()->CompareTag(ExitTag)) TriggerExitEvent.Invoke();
}

} // namespace game
