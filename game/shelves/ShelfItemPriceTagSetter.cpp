/*
 * Turns looking at a shelf's price tag into a chance to reprice that shelf. Aiming shows the
 * instruction and, with no box in hand, also lights the tag and puts the panel-opening action on
 * the shared hand button. Pressing that button locks the player, fills the price panel from the
 * shelf and only then shows it. The lock is released by the panel, not here.
 */
#include "game/shelves/ShelfItemPriceTagSetter.hpp"

#include "engine/core/Log.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/render/Outline.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Button.hpp"
#include "game/delivery/PlayerHandler.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/guidance/InstructionHandler.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"

namespace game {

namespace {

void SetOutline(engine::GameObject* tag, bool on) {
    if (auto* outline = tag->GetComponent<engine::Outline>()) outline->SetEnabled(on);
}

} // namespace

void ShelfItemPriceTagSetter::Interact() {
    InstructionHandler::Instance()->ShowInstruction("Set item price.");
    if (PlayerHandler::CurrentDeliveryBox()) return;
    SetOutline(gameObject(), true);
    if (engine::Button* hand = UIHandler::InteractHandBtn()) {
        hand->gameObject()->SetActive(true);
        // The button belongs to the UI and may outlive this tag, so the action holds a reference
        // and tests it when pressed.
        hand->onClick.AddListener([self = engine::Ref<ShelfItemPriceTagSetter>(this)] {
            if (self) self->OpenPricePanel();
        });
    }
}

void ShelfItemPriceTagSetter::NonInteract() {
    InstructionHandler::Instance()->HideInstruction();
    SetOutline(gameObject(), false);
}

void ShelfItemPriceTagSetter::OpenPricePanel() {
    ShelfHandler* shelf = shelfHandler.get();
    ShelfItemPriceUIHandler* panel = UIHandler::ShelfItemPriceUI();
    // Checked before the player is locked: with no panel to close, nothing would give the controls
    // back.
    if (!shelf || !panel) {
        engine::Log::Warning("Price tag: no shelf or no price panel to open");
        UIHandler::DisableInteractBtn();
        return;
    }
    if (engine::FirstPersonController* fpc = PlayerHandler::FCP()) {
        fpc->canMove = false;
        fpc->canRotate = false;
    }
    InstructionHandler::Instance()->HideInstruction(); // the panel says it; the banner would show through
    panel->SetMe(shelf->shelf.currentItemPrice, shelf);
    panel->gameObject()->SetActive(true);
    UIHandler::DisableInteractBtn();
}

} // namespace game
