/*
 * Turns aiming at an object into scene events in two stages: Interact fires the instant event at
 * once and may then offer the hand button, whose press runs OnHandButton for the main event.
 * NonInteract ends the aim.
 */
#include "game/interaction/SimpleInteractableObj.hpp"

#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/guidance/InstructionHandler.hpp"

namespace game {

void SimpleInteractableObj::Interact() {
    if (!instructionString.empty()) InstructionHandler::Instance()->ShowInstruction(instructionString);
    instantInteractEvent.Invoke();
    if (!canSimpleInteract) return;
    if (engine::Button* hand = UIHandler::InteractHandBtn()) {
        hand->gameObject()->SetActive(true);
        // The listener holds a Ref, so a press after this object is destroyed does nothing.
        hand->onClick.AddListener([self = engine::Ref<SimpleInteractableObj>(this)] {
            if (self) self->OnHandButton();
        });
    }
}

void SimpleInteractableObj::OnHandButton() {
    if (canChange)
        if (engine::CanvasGroup* controls = UIHandler::ControlsCG()) controls->alpha = 0.0f;
    interactEvent.Invoke();
    // Whatever interactEvent opened shows the controls again when it closes.
    UIHandler::DisableInteractBtn();
}

void SimpleInteractableObj::NonInteract() {
    InstructionHandler::Instance()->HideInstruction();
    instantNonInteractEvent.Invoke();
}

} // namespace game
