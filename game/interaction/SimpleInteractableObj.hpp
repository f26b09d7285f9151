#pragma once

#include "engine/core/Event.hpp"
#include "game/interaction/IInteractable.hpp"

#include <string>

namespace game {

/// A generic interactable whose actions are wired in the scene.
class SimpleInteractableObj : public IInteractable {
public:
    engine::Event<> instantInteractEvent;    ///< as soon as the aim comes onto it
    engine::Event<> interactEvent;           ///< when the hand button is pressed
    engine::Event<> instantNonInteractEvent; ///< when the aim leaves it
    bool canSimpleInteract = true;           ///< offers the hand button at all
    bool canChange = true;                   ///< pressing the hand button hides the on-screen controls
    std::string instructionString;           ///< English banner text while aimed at; empty for none

    FIELDS(instantInteractEvent, interactEvent, instantNonInteractEvent, canSimpleInteract, canChange,
           instructionString)

    /// Shows the instruction, invokes instantInteractEvent and offers the hand button if canSimpleInteract.
    void Interact() override;
    /// Hides the instruction and invokes instantNonInteractEvent.
    void NonInteract() override;
    /// The hand button's action: hides the on-screen controls if canChange, invokes interactEvent,
    /// then withdraws the hand button.
    void OnHandButton();
};

} // namespace game
