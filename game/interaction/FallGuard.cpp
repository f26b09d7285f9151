/*
 * Checks the height in LateUpdate and moves the object to returnPoint when it is too low; an unset
 * returnPoint turns the check off.
 */
#include "game/interaction/FallGuard.hpp"

#include "engine/core/Log.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/physics/Physics.hpp"

namespace game {

void FallGuard::LateUpdate() {
    engine::Transform* back = returnPoint.get();
    if (!back || transform()->position().y >= lowestY) return;
    engine::Log::Warning("The player fell out of the world and is back at the door.");
    transform()->SetPosition(back->position());
    transform()->SetRotation(back->rotation());
    // Passes the new position to the physics now, not at its next step.
    engine::Physics::SyncTransforms();
    // Off and on again: the controller forgets the speed of the fall.
    if (auto* fpc = GetComponent<engine::FirstPersonController>(); fpc && fpc->enabled()) {
        // A controller that was already disabled stays disabled.
        fpc->SetEnabled(false);
        fpc->SetEnabled(true);
    }
}

} // namespace game
