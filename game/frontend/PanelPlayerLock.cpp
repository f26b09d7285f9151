/*
 * Saves the controller's two switches and turns them off on enable, then restores them on disable,
 * with locked_ pairing each save with one restore.
 */
#include "game/frontend/PanelPlayerLock.hpp"

#include "engine/input/FirstPersonController.hpp"

namespace game {

void PanelPlayerLock::OnEnable() {
    engine::FirstPersonController* fpc = controller.get();
    // Saving again while locked would record both switches as off, and OnDisable would then leave
    // the player frozen.
    if (!fpc || locked_) return;
    couldMove_ = fpc->canMove;
    couldRotate_ = fpc->canRotate;
    fpc->canMove = false;
    fpc->canRotate = false;
    locked_ = true;
}

void PanelPlayerLock::OnDisable() {
    if (!locked_) return;
    locked_ = false;
    if (engine::FirstPersonController* fpc = controller.get()) {
        fpc->canMove = couldMove_;
        fpc->canRotate = couldRotate_;
    }
}

} // namespace game
