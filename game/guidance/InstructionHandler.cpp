/*
 * Shows and hides one banner through its canvas group's alpha, with the words looked up by
 * TutorialManager in the saved language.
 */
#include "game/guidance/InstructionHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Text.hpp"
#include "game/guidance/TutorialManager.hpp"

namespace game {

void InstructionHandler::ShowInstruction(const std::string& ins) {
    engine::Log::Info("ShowInstruction");
    if (engine::Text* text = txt.get()) text->text = TutorialManager::GetLocalizedText(ins);
    // HideInstruction leaves the object active at alpha 0, so switching the object on would not be
    // enough to make it visible.
    if (engine::CanvasGroup* group = cG.get()) group->alpha = 1.0f;
    // Off and on again, so the banner's appearing starts over.
    gameObject()->SetActive(false);
    gameObject()->SetActive(true);
}

void InstructionHandler::HideInstruction() {
    engine::Log::Info("HideInstruction");
    if (engine::CanvasGroup* group = cG.get()) group->alpha = 0.0f;
}

} // namespace game
